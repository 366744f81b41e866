/*
 * Evaluates the patch families directly from the Bernstein basis in double precision, as the
 * reference the tessellation tests compare against. Each Evaluate function sums control points
 * weighted by basis values into a position and two partial derivatives, and Finish turns those
 * three sums into a SurfacePoint with the crossed, normalised partials as its normal. Each Blend
 * function applies the same weights to one scalar per control point, for colour and texture
 * channels. CurvedNet and MakeTarget supply the inputs and the mesh that the tests tessellate
 * into.
 */
#include <cmath>

#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/surfaces/bezier_reference.h"

using zel::Vector3f;

namespace surfaces_test {

namespace {

// Repeated multiplication; e = 0 gives 1 even for x = 0, which the basis needs so that
// Bernstein(n, 0, 0) = 1. A negative e also gives 1 because the loop never runs, so callers guard
// against negative powers.
double Power(double x, int e) {
  double r = 1.0;
  for (int i = 0; i < e; ++i) r *= x;
  return r;
}

// Recursive and in double; 0! and 1! are both 1. The degrees here are at most 3, so the values
// stay exact.
double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

double Binomial(int n, int k) { return Factorial(n) / (Factorial(k) * Factorial(n - k)); }

// Out-of-range i yields 0 rather than failing, so BernsteinDerivative can ask for i - 1 at i = 0
// and for i at i = n in the lower degree.
double Bernstein(int n, int i, double x) {
  if (i < 0 || i > n) return 0.0;
  return Binomial(n, i) * Power(x, i) * Power(1.0 - x, n - i);
}

// Derivative identity for the basis. For example, n = 2, i = 0 gives 2 * (0 - (1 - x)) = -2(1 -
// x), the derivative of (1 - x)^2.
double BernsteinDerivative(int n, int i, double x) {
  return n * (Bernstein(n - 1, i - 1, x) - Bernstein(n - 1, i, x));
}

// Accumulates weighted sums in double and converts to float only in Finish, so rounding in the
// reference stays well below the tests' tolerances.
struct D3 {
  double x = 0, y = 0, z = 0;
  void Add(const Vector3f& p, double w) {
    x += w * p.X;
    y += w * p.Y;
    z += w * p.Z;
  }
};

D3 Cross(const D3& a, const D3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The normal is du × dv, so its sign follows the order of the parameters. When the cross product
// is shorter than 1e-9, as at a degenerate corner, the normal is left as SurfacePoint
// default-constructs it.
SurfacePoint Finish(const D3& p, const D3& du, const D3& dv) {
  const D3 n = Cross(du, dv);
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  SurfacePoint result;
  result.position = Vector3f(static_cast<float>(p.x), static_cast<float>(p.y),
                             static_cast<float>(p.z));
  if (length > 1e-9) {
    result.normal = Vector3f(static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                             static_cast<float>(n.z / length));
  }
  return result;
}

// Weight of triangle point (i s-powers, j t-powers) and its derivatives along s and t.
void TriangleWeights(int n, int i, int j, double s, double t, double& w, double& ws,
                     double& wt) {
  // k is the power of r = 1 - s - t, and c is the multinomial n! / (i! j! k!). The derivatives use
  // the product rule with dr/ds = dr/dt = -1, so the r^k term is subtracted. The i > 0, j > 0 and
  // k > 0 guards stop Power from being called with a negative exponent. Check: n = 1, i = 1, j = 0
  // gives w = s, ws = 1, wt = 0.
  const int k = n - i - j;
  const double r = 1.0 - s - t;
  const double c = Factorial(n) / (Factorial(i) * Factorial(j) * Factorial(k));
  w = c * Power(s, i) * Power(t, j) * Power(r, k);
  const double dk = k > 0 ? k * Power(r, k - 1) : 0.0;
  ws = c * Power(t, j) * ((i > 0 ? i * Power(s, i - 1) : 0.0) * Power(r, k) - Power(s, i) * dk);
  wt = c * Power(s, i) * ((j > 0 ? j * Power(t, j - 1) : 0.0) * Power(r, k) - Power(t, j) * dk);
}

}  // namespace

// index walks row j (power of t), whose n - j + 1 points run along growing i (power of s). This
// matches the layout stated in the header, so points[index] pairs with weight (i, j).
SurfacePoint EvaluateTriangle(int n, const std::vector<Vector3f>& points, double s, double t) {
  D3 p, du, dv;
  int index = 0;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n - j; ++i, ++index) {
      double w, ws, wt;
      TriangleWeights(n, i, j, s, t, w, ws, wt);
      p.Add(points[index], w);
      du.Add(points[index], ws);
      dv.Add(points[index], wt);
    }
  }
  return Finish(p, du, dv);
}

double BlendTriangle(int n, const std::vector<double>& values, double s, double t) {
  double sum = 0.0;
  int index = 0;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n - j; ++i, ++index) {
      double w, ws, wt;
      TriangleWeights(n, i, j, s, t, w, ws, wt);
      sum += w * values[index];
    }
  }
  return sum;
}

// Point (n + 1) r + c is weighted by column c along u and row r along v. Each partial derivative
// differentiates only its own factor.
SurfacePoint EvaluateRectangle(int n, const std::vector<Vector3f>& points, double u, double v) {
  D3 p, du, dv;
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) {
      const Vector3f& q = points[(n + 1) * r + c];
      p.Add(q, Bernstein(n, c, u) * Bernstein(n, r, v));
      du.Add(q, BernsteinDerivative(n, c, u) * Bernstein(n, r, v));
      dv.Add(q, Bernstein(n, c, u) * BernsteinDerivative(n, r, v));
    }
  }
  return Finish(p, du, dv);
}

double BlendRectangle(int n, const std::vector<double>& values, double u, double v) {
  double sum = 0.0;
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) sum += Bernstein(n, c, u) * Bernstein(n, r, v) * values[(n + 1) * r + c];
  }
  return sum;
}

// Linear in v between curve A and curve B, so dv = B(u) - A(u) at every v, and du blends the two
// curves' u-derivatives.
SurfacePoint EvaluateCylinder(int n, const std::vector<Vector3f>& points, double u, double v) {
  D3 p, du, dv;
  for (int c = 0; c <= n; ++c) {
    const Vector3f& a = points[c];
    const Vector3f& b = points[n + 1 + c];
    p.Add(a, (1.0 - v) * Bernstein(n, c, u));
    p.Add(b, v * Bernstein(n, c, u));
    du.Add(a, (1.0 - v) * BernsteinDerivative(n, c, u));
    du.Add(b, v * BernsteinDerivative(n, c, u));
    dv.Add(a, -Bernstein(n, c, u));
    dv.Add(b, Bernstein(n, c, u));
  }
  return Finish(p, du, dv);
}

double BlendCylinder(int n, const std::vector<double>& values, double u, double v) {
  double sum = 0.0;
  for (int c = 0; c <= n; ++c) {
    sum += Bernstein(n, c, u) * ((1.0 - v) * values[c] + v * values[n + 1 + c]);
  }
  return sum;
}

// Lays points on an integer grid, with column k % columns and row k / columns, then perturbs them
// with sines and cosines of k. This keeps the net curved and out of plane, so normals vary.
std::vector<Vector3f> CurvedNet(int count, int columns) {
  std::vector<Vector3f> net;
  for (int k = 0; k < count; ++k) {
    const float c = static_cast<float>(k % columns);
    const float r = static_cast<float>(k / columns);
    net.emplace_back(c + 0.25f * std::sin(1.3f * k), r + 0.2f * std::cos(2.1f * k),
                     0.6f * std::sin(0.7f * k + r));
  }
  return net;
}

// Attributes that were not requested get containers of size 0. The index container holds three
// entries per triangle.
zel::Pointer<zel::TriMesh> MakeTarget(int32_t vertices, int32_t triangles, bool normals,
                                      bool colors, bool texture) {
  using namespace zel;
  return new TriMesh(vertices, new SmartVector3fDataContainer(vertices),
                     new SmartVector3fDataContainer(normals ? vertices : 0),
                     new SmartColorRGBDataContainer(colors ? vertices : 0),
                     new SmartVector2fDataContainer(texture ? vertices : 0), triangles,
                     new SmartIntDataContainer(3 * triangles), new SmartVector2fDataContainer(),
                     new SmartVector2fDataContainer(), new SmartVector2fDataContainer(),
                     new SmartVector2fDataContainer(), nullptr, nullptr,
                     new SmartIntDataContainer());
}

}  // namespace surfaces_test
