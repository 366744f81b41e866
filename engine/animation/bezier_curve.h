#pragma once

namespace zel {

// The cubic Bezier polynomial with control values p0 .. p3 at t.
float EvalCubicBezier(float p0, float p1, float p2, float p3, float t);
// The parameter at which the curve comes within 0.0001 of x, by bisection between low and high
// (both narrowed in place); at least one step and at most 50.
float BisectBezierParameter(float& low, float& high, float p0, float p1, float p2, float p3,
                            float x);
// 1 for x >= 1, 0 for x <= 0, otherwise the bisection between 0 and 1.
float SolveBezierParameter(float p0, float p1, float p2, float p3, float x);
// One Bezier key segment at normalised time u: the time curve 0, out time, 1 - in time, 1 gives
// the curve parameter, the value curve y0, y0 + out value, y1 + in value, y1 the result.
void EvalBezierSegment(float u, float y0, float y1, float out_time, float in_time,
                       float out_value, float in_value, float& result);

}  // namespace zel
