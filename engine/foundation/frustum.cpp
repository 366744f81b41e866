/*
 * Tests an oriented box against a view frustum by separating axes. TestFrustumBox builds each
 * candidate axis from the frustum's vectors and the box's axes and asks Separates about it. It
 * returns false at the first axis whose projected intervals do not overlap, and true when none
 * does. Separates reads Ratio, so Frustum::Update must run after the bounds or distances change.
 */
#include "engine/foundation/frustum.h"

#include <cmath>

#include "engine/foundation/box3.h"

namespace zel {

namespace {

// True when the axis N parts the box from the frustum. `w` is the box centre relative to E.
bool Separates(const Frustum& frustum, const Box3& box, const Vector3f& w, const Vector3f& n) {
  const float box_centre = Vector3f::Dot(n, w);
  // Half the box's length along N. N need not be unit length, because both shapes scale by the
  // same factor.
  const float box_radius = box.Extent[0] * std::fabs(Vector3f::Dot(n, box.Axis[0])) +
                           box.Extent[1] * std::fabs(Vector3f::Dot(n, box.Axis[1])) +
                           box.Extent[2] * std::fabs(Vector3f::Dot(n, box.Axis[2]));
  const float box_min = box_centre - box_radius;
  const float box_max = box_centre + box_radius;

  // The near rectangle projects to [p - r, p + r]; scaling it out to the far plane by the ratio
  // pushes whichever end lies on the far side of the eye further out.
  const float p = frustum.Near * Vector3f::Dot(n, frustum.Direction);
  const float r = frustum.LeftBound * std::fabs(Vector3f::Dot(n, frustum.Left)) +
                  frustum.UpBound * std::fabs(Vector3f::Dot(n, frustum.Up));
  float frustum_min = p - r;
  float frustum_max = p + r;
  // With Ratio > 1, only a negative low end or a positive high end moves. Example: Near 1, Far 2
  // and N = D give p = 1 and r = 0, so [1, 1] becomes [1, 2], the depth range.
  if (frustum_min < 0.0f) frustum_min *= frustum.Ratio;
  if (frustum_max > 0.0f) frustum_max *= frustum.Ratio;

  // The comparisons are strict, so touching intervals overlap. A zero axis, from crossing parallel
  // vectors, projects everything to 0 and never separates.
  return box_max < frustum_min || box_min > frustum_max;
}

}  // namespace

void Frustum::Update() {
  // Example: the defaults l = 1, n = 1 and f = 2 give Ratio 2 and both terms -4.
  Ratio = Far / Near;
  LeftTerm = -2.0f * LeftBound * Far;
  UpTerm = -2.0f * UpBound * Far;
}

bool TestFrustumBox(const Frustum& frustum, const Box3& box) {
  const Vector3f w = Vector3f::Subtract(box.Centre, frustum.Origin);
  const Vector3f& d = frustum.Direction;
  const Vector3f& left = frustum.Left;
  const Vector3f& up = frustum.Up;
  const float n = frustum.Near;
  const float l = frustum.LeftBound;
  const float u = frustum.UpBound;

  if (Separates(frustum, box, w, d)) return false;

  const Vector3f n_left = Vector3f::Scale(left, n);
  const Vector3f n_up = Vector3f::Scale(up, n);
  const Vector3f l_d = Vector3f::Scale(d, l);
  const Vector3f u_d = Vector3f::Scale(d, u);
  // With L, U and D mutually perpendicular, n*L - l*D is perpendicular to the face through E + n*D
  // + l*L +- u*U. The other three normals follow by sign and axis.
  const Vector3f side_normals[4] = {Vector3f::Subtract(n_left, l_d), Vector3f::Add(n_left, l_d),
                                    Vector3f::Subtract(n_up, u_d), Vector3f::Add(n_up, u_d)};
  for (const Vector3f& axis : side_normals) {
    if (Separates(frustum, box, w, axis)) return false;
  }

  for (const Vector3f& axis : box.Axis) {
    if (Separates(frustum, box, w, axis)) return false;
  }

  for (const Vector3f& a : box.Axis) {
    if (Separates(frustum, box, w, Vector3f::Cross(left, a))) return false;
    if (Separates(frustum, box, w, Vector3f::Cross(up, a))) return false;
  }

  const Vector3f n_d = Vector3f::Scale(d, n);
  const Vector3f l_left = Vector3f::Scale(left, l);
  const Vector3f u_up = Vector3f::Scale(up, u);
  const Vector3f plus_left = Vector3f::Add(n_d, l_left);
  const Vector3f minus_left = Vector3f::Subtract(n_d, l_left);
  // These are the four lateral edge directions n*D +- l*L +- u*U. Each is crossed with every box
  // axis, which makes 26 axes in all.
  const Vector3f edges[4] = {Vector3f::Add(plus_left, u_up), Vector3f::Subtract(plus_left, u_up),
                             Vector3f::Add(minus_left, u_up),
                             Vector3f::Subtract(minus_left, u_up)};
  for (const Vector3f& edge : edges) {
    for (const Vector3f& a : box.Axis) {
      if (Separates(frustum, box, w, Vector3f::Cross(edge, a))) return false;
    }
  }
  return true;
}

}  // namespace zel
