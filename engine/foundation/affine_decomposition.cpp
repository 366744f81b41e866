#include "engine/foundation/affine_decomposition.h"

#include <cmath>

#include "engine/foundation/matrix4f.h"

// Polar decomposition after Shoemake and Duff ("Matrix Animation and Polar Decomposition",
// Graphics Interface 1992). The arithmetic keeps the published mix of float storage and double
// intermediates (the double literals and sqrt promote), so results agree with the reference
// algorithm bit for bit where the platforms do.

namespace zel {

namespace {

using Mat = float[4][4];

struct Quat {
  float x, y, z, w;
};

enum { kX = 0, kY = 1, kZ = 2, kW = 3 };

void SetIdentity(Mat m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
  }
}

// Rows and columns of the 4th dimension as in an affine matrix with no translation.
void Pad(Mat m) {
  m[kW][kX] = m[kX][kW] = m[kW][kY] = m[kY][kW] = m[kW][kZ] = m[kZ][kW] = 0.0f;
  m[kW][kW] = 1.0f;
}

void Copy3(Mat out, const Mat in) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = in[i][j];
  }
}

void Transpose3(Mat out, const Mat in) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = in[j][i];
  }
}

void Multiply3(const Mat a, const Mat b, Mat ab) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      ab[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const float* a, const float* b, float* v) {
  v[0] = a[1] * b[2] - a[2] * b[1];
  v[1] = a[2] * b[0] - a[0] * b[2];
  v[2] = a[0] * b[1] - a[1] * b[0];
}

// Transpose of the inverse times the determinant: rows are cross products of the other rows.
void AdjointTranspose(const Mat m, Mat adjoint_t) {
  Cross3(m[1], m[2], adjoint_t[0]);
  Cross3(m[2], m[0], adjoint_t[1]);
  Cross3(m[0], m[1], adjoint_t[2]);
}

Quat MakeQuat(float x, float y, float z, float w) { return {x, y, z, w}; }

Quat Conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat QuatMultiply(Quat l, Quat r) {
  Quat out;
  out.w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
  out.x = l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y;
  out.y = l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z;
  out.z = l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x;
  return out;
}

// Quaternion of a rotation matrix (column vectors); looks for a large component first so it
// never divides by a small one.
Quat QuatFromMatrix(const Mat m) {
  Quat q;
  const double trace = m[kX][kX] + m[kY][kY] + m[kZ][kZ];
  if (trace >= 0.0) {
    double s = std::sqrt(trace + m[kW][kW]);
    q.w = static_cast<float>(s * 0.5);
    s = 0.5 / s;
    q.x = static_cast<float>((m[kZ][kY] - m[kY][kZ]) * s);
    q.y = static_cast<float>((m[kX][kZ] - m[kZ][kX]) * s);
    q.z = static_cast<float>((m[kY][kX] - m[kX][kY]) * s);
  } else {
    int h = kX;
    if (m[kY][kY] > m[kX][kX]) h = kY;
    if (m[kZ][kZ] > m[h][h]) h = kZ;
    const int i = h;
    const int j = (h + 1) % 3;
    const int k = (h + 2) % 3;
    float* parts[3] = {&q.x, &q.y, &q.z};
    const float radicand = (m[i][i] - (m[j][j] + m[k][k])) + m[kW][kW];
    double s = std::sqrt(static_cast<double>(radicand));
    *parts[i] = static_cast<float>(s * 0.5);
    s = 0.5 / s;
    *parts[j] = static_cast<float>((m[i][j] + m[j][i]) * s);
    *parts[k] = static_cast<float>((m[k][i] + m[i][k]) * s);
    q.w = static_cast<float>((m[k][j] - m[j][k]) * s);
  }
  return q;
}

// Maximum absolute row sum (infinity norm) or column sum (one norm) of the 3x3 block.
float Norm(const Mat m, bool columns) {
  float max = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Summed in double, as the C fabs of the published code returns double.
    const auto a = [&](int r, int c) { return std::fabs(static_cast<double>(m[r][c])); };
    const float sum = static_cast<float>(columns ? a(0, i) + a(1, i) + a(2, i)
                                                 : a(i, 0) + a(i, 1) + a(i, 2));
    if (max < sum) max = sum;
  }
  return max;
}

float NormInf(const Mat m) { return Norm(m, false); }
float NormOne(const Mat m) { return Norm(m, true); }

// Column holding the largest absolute entry, or -1 for the zero matrix.
int FindMaxColumn(const Mat m) {
  float max = 0.0f;
  int column = -1;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const float value = std::fabs(m[i][j]);
      if (value > max) {
        max = value;
        column = j;
      }
    }
  }
  return column;
}

// Householder vector u that reflects v onto the z axis (v must not be zero; u may alias v).
void MakeReflector(const float* v, float* u) {
  float s = static_cast<float>(std::sqrt(static_cast<double>(Dot3(v, v))));
  u[0] = v[0];
  u[1] = v[1];
  u[2] = v[2] + ((v[2] < 0.0f) ? -s : s);
  s = static_cast<float>(std::sqrt(2.0 / Dot3(u, u)));
  u[0] = u[0] * s;
  u[1] = u[1] * s;
  u[2] = u[2] * s;
}

void ReflectColumns(Mat m, const float* u) {
  for (int i = 0; i < 3; ++i) {
    const float s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
    for (int j = 0; j < 3; ++j) m[j][i] -= u[j] * s;
  }
}

void ReflectRows(Mat m, const float* u) {
  for (int i = 0; i < 3; ++i) {
    const float s = Dot3(u, m[i]);
    for (int j = 0; j < 3; ++j) m[i][j] -= u[j] * s;
  }
}

// Orthogonal factor of a matrix of rank 1 or 0.
void DoRank1(Mat m, Mat q) {
  SetIdentity(q);
  const int column = FindMaxColumn(m);
  if (column < 0) return;  // rank 0: the identity will do
  float v1[3] = {m[0][column], m[1][column], m[2][column]};
  MakeReflector(v1, v1);
  ReflectColumns(m, v1);
  float v2[3] = {m[2][0], m[2][1], m[2][2]};
  MakeReflector(v2, v2);
  ReflectRows(m, v2);
  if (m[2][2] < 0.0f) q[2][2] = -1.0f;
  ReflectColumns(q, v1);
  ReflectRows(q, v2);
}

// Orthogonal factor of a matrix of rank 2 or less, completed from its adjoint transpose.
// `q` may be `m`: m is read completely before q is written.
void DoRank2(Mat m, const Mat adjoint_t, Mat q) {
  const int column = FindMaxColumn(adjoint_t);
  if (column < 0) {
    DoRank1(m, q);
    return;
  }
  float v1[3] = {adjoint_t[0][column], adjoint_t[1][column], adjoint_t[2][column]};
  MakeReflector(v1, v1);
  ReflectColumns(m, v1);
  float v2[3];
  Cross3(m[0], m[1], v2);
  MakeReflector(v2, v2);
  ReflectRows(m, v2);
  const float w = m[0][0];
  const float x = m[0][1];
  const float y = m[1][0];
  const float z = m[1][1];
  float c;
  float s;
  float d;
  const bool positive = w * z > x * y;
  if (positive) {
    c = z + w;
    s = y - x;
  } else {
    c = z - w;
    s = y + x;
  }
  d = static_cast<float>(std::sqrt(static_cast<double>(c * c + s * s)));
  if (d > 0.0f) {
    c = c / d;
    s = s / d;
  } else {
    // Rounding left the 2x2 block zero although the adjoint was not: any rotation fits.
    c = 1.0f;
    s = 0.0f;
  }
  if (positive) {
    q[0][0] = q[1][1] = c;
    q[1][0] = s;
    q[0][1] = -s;
  } else {
    q[1][1] = c;
    q[0][0] = -c;
    q[0][1] = q[1][0] = s;
  }
  q[0][2] = q[2][0] = q[1][2] = q[2][1] = 0.0f;
  q[2][2] = 1.0f;
  ReflectColumns(q, v1);
  ReflectRows(q, v2);
}

// M = Q * S with Q orthogonal and S symmetric, by the scaled Newton iteration of Higham and
// Schreiber. Returns the determinant of the last iterate.
float PolarDecompose(const Mat m, Mat q, Mat s) {
  const double tolerance = 1.0e-6;
  Mat mk;
  Mat adjoint_tk;
  Mat ek;
  float det = 0.0f;
  float e_one = 0.0f;
  Transpose3(mk, m);
  float m_one = NormOne(mk);
  float m_inf = NormInf(mk);
  do {
    AdjointTranspose(mk, adjoint_tk);
    det = Dot3(mk[0], adjoint_tk[0]);
    if (det == 0.0f) {
      DoRank2(mk, adjoint_tk, mk);
      break;
    }
    const float adjoint_t_one = NormOne(adjoint_tk);
    const float adjoint_t_inf = NormInf(adjoint_tk);
    const float ratio = (adjoint_t_one * adjoint_t_inf) / (m_one * m_inf);
    const float gamma = static_cast<float>(
        std::sqrt(std::sqrt(static_cast<double>(ratio)) / std::fabs(static_cast<double>(det))));
    const float g1 = static_cast<float>(gamma * 0.5);
    const float g2 = static_cast<float>(0.5 / (gamma * det));
    Copy3(ek, mk);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) mk[i][j] = g1 * mk[i][j] + g2 * adjoint_tk[i][j];
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ek[i][j] -= mk[i][j];
    }
    e_one = NormOne(ek);
    m_one = NormOne(mk);
    m_inf = NormInf(mk);
  } while (e_one > m_one * tolerance);
  Transpose3(q, mk);
  Pad(q);
  Multiply3(mk, m, s);
  Pad(s);
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      s[i][j] = s[j][i] = static_cast<float>(0.5 * (s[i][j] + s[j][i]));
    }
  }
  return det;
}

// S = U * K * transpose(U) for the symmetric S by Jacobi rotations; returns K (with 1 last).
Quat EigenDecompose(const Mat s, Mat u) {
  double diag[3];
  double off[3];  // off-diagonal element, indexed by the omitted row/column
  static const int next[3] = {kY, kZ, kX};
  SetIdentity(u);
  diag[kX] = s[kX][kX];
  diag[kY] = s[kY][kY];
  diag[kZ] = s[kZ][kZ];
  off[kX] = s[kY][kZ];
  off[kY] = s[kZ][kX];
  off[kZ] = s[kX][kY];
  for (int sweep = 20; sweep > 0; --sweep) {
    const float sum = static_cast<float>(std::fabs(off[kX]) + std::fabs(off[kY]) + std::fabs(off[kZ]));
    if (sum == 0.0f) break;
    for (int i = kZ; i >= kX; --i) {
      const int p = next[i];
      const int q = next[p];
      const double abs_off = std::fabs(off[i]);
      const double g = 100.0 * abs_off;
      if (abs_off > 0.0) {
        const double h = diag[q] - diag[p];
        const double abs_h = std::fabs(h);
        double t;
        if (abs_h + g == abs_h) {
          t = off[i] / h;
        } else {
          const double theta = 0.5 * h / off[i];
          t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double sn = t * c;
        const double tau = sn / (c + 1.0);
        const double ta = t * off[i];
        off[i] = 0.0;
        diag[p] -= ta;
        diag[q] += ta;
        const double off_q = off[q];
        off[q] -= sn * (off[p] + tau * off[q]);
        off[p] += sn * (off_q - tau * off[p]);
        for (int j = kZ; j >= kX; --j) {
          const double a = u[j][p];
          const double b = u[j][q];
          u[j][p] = static_cast<float>(u[j][p] - sn * (b + tau * a));
          u[j][q] = static_cast<float>(u[j][q] + sn * (a - tau * b));
        }
      }
    }
  }
  return MakeQuat(static_cast<float>(diag[kX]), static_cast<float>(diag[kY]),
                  static_cast<float>(diag[kZ]), 1.0f);
}

void Swap(float* a, int i, int j) {
  a[3] = a[i];
  a[i] = a[j];
  a[j] = a[3];
}

// forward: (a0, a1, a2) <- (a1, a2, a0); otherwise the other way round.
void Cycle(float* a, bool forward) {
  if (forward) {
    a[3] = a[0];
    a[0] = a[1];
    a[1] = a[2];
    a[2] = a[3];
  } else {
    a[3] = a[2];
    a[2] = a[1];
    a[1] = a[0];
    a[0] = a[3];
  }
}

// The axis permutation p (turning freely in the plane of equal stretch factors) for which q * p
// is closest to the identity; permutes k to go with q * p.
Quat Snuggle(Quat q, Quat* k) {
  const double sqrt_half = 0.7071067811865475244;
  const float half_f = static_cast<float>(sqrt_half);
  Quat p = {0.0f, 0.0f, 0.0f, 1.0f};
  float ka[4];
  int turn = -1;
  ka[kX] = k->x;
  ka[kY] = k->y;
  ka[kZ] = k->z;
  ka[kW] = 0.0f;
  if (ka[kX] == ka[kY]) {
    turn = ka[kX] == ka[kZ] ? kW : kZ;
  } else if (ka[kX] == ka[kZ]) {
    turn = kY;
  } else if (ka[kY] == ka[kZ]) {
    turn = kX;
  }
  if (turn >= 0) {
    Quat to_z;
    const Quat x_to_z = {0.0f, half_f, 0.0f, half_f};
    const Quat y_to_z = {half_f, 0.0f, 0.0f, half_f};
    const Quat ppmm = {0.5f, 0.5f, -0.5f, -0.5f};
    const Quat pppp = {0.5f, 0.5f, 0.5f, 0.5f};
    const Quat mpmm = {-0.5f, 0.5f, -0.5f, -0.5f};
    const Quat pppm = {0.5f, 0.5f, 0.5f, -0.5f};
    const Quat q0001 = {0.0f, 0.0f, 0.0f, 1.0f};
    const Quat q1000 = {1.0f, 0.0f, 0.0f, 0.0f};
    switch (turn) {
      case kX:
        to_z = x_to_z;
        q = QuatMultiply(q, to_z);
        Swap(ka, kX, kZ);
        break;
      case kY:
        to_z = y_to_z;
        q = QuatMultiply(q, to_z);
        Swap(ka, kY, kZ);
        break;
      case kZ:
        to_z = q0001;
        break;
      default:  // all three equal: any rotation fits, so undo q entirely
        return Conjugate(q);
    }
    q = Conjugate(q);
    double mag[3];
    bool neg[3];
    mag[0] = static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w - 0.5;
    mag[1] = static_cast<double>(q.x) * q.z - static_cast<double>(q.y) * q.w;
    mag[2] = static_cast<double>(q.y) * q.z + static_cast<double>(q.x) * q.w;
    for (int i = 0; i < 3; ++i) {
      neg[i] = mag[i] < 0.0;
      if (neg[i]) mag[i] = -mag[i];
    }
    int win;
    if (mag[0] > mag[1]) {
      win = mag[0] > mag[2] ? 0 : 2;
    } else {
      win = mag[1] > mag[2] ? 1 : 2;
    }
    switch (win) {
      case 0:
        p = neg[0] ? q1000 : q0001;
        break;
      case 1:
        p = neg[1] ? ppmm : pppp;
        Cycle(ka, false);
        break;
      default:
        p = neg[2] ? mpmm : pppm;
        Cycle(ka, true);
        break;
    }
    const Quat qp = QuatMultiply(q, p);
    const double t = std::sqrt(mag[win] + 0.5);
    p = QuatMultiply(p, MakeQuat(0.0f, 0.0f, static_cast<float>(-qp.z / t),
                                 static_cast<float>(qp.w / t)));
    p = QuatMultiply(to_z, Conjugate(p));
  } else {
    float qa[4];
    float pa[4];
    bool neg[4];
    bool parity = false;
    qa[0] = q.x;
    qa[1] = q.y;
    qa[2] = q.z;
    qa[3] = q.w;
    for (int i = 0; i < 4; ++i) {
      pa[i] = 0.0f;
      neg[i] = qa[i] < 0.0f;
      if (neg[i]) qa[i] = -qa[i];
      parity ^= neg[i];
    }
    // The two largest components: indices hi and lo.
    int lo = qa[0] > qa[1] ? 0 : 1;
    int hi = qa[2] > qa[3] ? 2 : 3;
    if (qa[lo] > qa[hi]) {
      if (qa[lo ^ 1] > qa[hi]) {
        hi = lo;
        lo ^= 1;
      } else {
        const int swap = hi;
        hi = lo;
        lo = swap;
      }
    } else if (qa[hi ^ 1] > qa[lo]) {
      lo = hi ^ 1;
    }
    const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
    const double two = (qa[hi] + qa[lo]) * sqrt_half;
    const double big = qa[hi];
    auto signed_value = [&](int i, double v) { return static_cast<float>(neg[i] ? -v : v); };
    if (all > two) {
      if (all > big) {
        for (int i = 0; i < 4; ++i) pa[i] = signed_value(i, 0.5);
        Cycle(ka, parity);
      } else {
        pa[hi] = signed_value(hi, 1.0);
      }
    } else {
      if (two > big) {
        pa[hi] = signed_value(hi, sqrt_half);
        pa[lo] = signed_value(lo, sqrt_half);
        if (lo > hi) {
          const int swap = hi;
          hi = lo;
          lo = swap;
        }
        if (hi == kW) {
          static const int partner[3] = {1, 2, 0};
          hi = partner[lo];
          lo = 3 - hi - lo;
        }
        Swap(ka, hi, lo);
      } else {
        pa[hi] = signed_value(hi, 1.0);
      }
    }
    p = MakeQuat(-pa[0], -pa[1], -pa[2], pa[3]);
  }
  k->x = ka[kX];
  k->y = ka[kY];
  k->z = ka[kZ];
  return p;
}

}  // namespace

AffineDecomposition DecomposeAffine(const Matrix4f& matrix) {
  Mat a;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = matrix.m[i][j];
  }
  AffineDecomposition parts;
  parts.T[0] = a[kX][kW];
  parts.T[1] = a[kY][kW];
  parts.T[2] = a[kZ][kW];
  parts.T[3] = 0.0f;

  Mat q;
  Mat s;
  Mat u;
  const float det = PolarDecompose(a, q, s);
  if (det < 0.0f) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) q[i][j] = -q[i][j];
    }
    parts.F = -1.0f;
  } else {
    parts.F = 1.0f;
  }
  const Quat rotation = QuatFromMatrix(q);
  Quat stretch = EigenDecompose(s, u);
  Quat stretch_rotation = QuatFromMatrix(u);
  const Quat permutation = Snuggle(stretch_rotation, &stretch);
  stretch_rotation = QuatMultiply(stretch_rotation, permutation);

  parts.Q[0] = rotation.x;
  parts.Q[1] = rotation.y;
  parts.Q[2] = rotation.z;
  parts.Q[3] = rotation.w;
  parts.U[0] = stretch_rotation.x;
  parts.U[1] = stretch_rotation.y;
  parts.U[2] = stretch_rotation.z;
  parts.U[3] = stretch_rotation.w;
  parts.K[0] = stretch.x;
  parts.K[1] = stretch.y;
  parts.K[2] = stretch.z;
  parts.K[3] = stretch.w;
  return parts;
}

}  // namespace zel
