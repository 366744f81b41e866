#pragma once

namespace zel {

// The float epsilon: lengths at or below it count as zero in the vector and quaternion code.
inline constexpr float EPSILON = 1.1920929e-7f;
// The largest float; also the "no answer" value of the curve and vector operations.
inline constexpr float MAX = 3.4028235e38f;

// Angle constants, computed once in single precision (pi as 4 * atan(1)) the first time they are
// asked for, so every caller sees the same bits whatever the order of static initialisation.
float Pi();
float HalfPi();
float DegreesToRadians();
float RadiansToDegrees();

}  // namespace zel
