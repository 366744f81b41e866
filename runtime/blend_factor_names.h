#pragma once

// The blend factors as documents and scene streams number them, ZERO to SRC_ALPHA_SATURATE, by
// the names the render-state effect's labels and the scene's blending state print. A
// destination factor is one of the first DESTINATION_BLEND_FACTOR_COUNT: SRC_ALPHA_SATURATE is
// a source factor only.
inline constexpr int BLEND_FACTOR_COUNT = 15;
inline constexpr int DESTINATION_BLEND_FACTOR_COUNT = 14;

inline constexpr const char* BLEND_FACTOR_NAMES[BLEND_FACTOR_COUNT] = {
    "ZERO",
    "ONE",
    "SRC_COLOR",
    "ONE_MINUS_SRC_COLOR",
    "DST_COLOR",
    "ONE_MINUS_DST_COLOR",
    "SRC_ALPHA",
    "ONE_MINUS_SRC_ALPHA",
    "DST_ALPHA",
    "ONE_MINUS_DST_ALPHA",
    "CONSTANT_COLOR",
    "ONE_MINUS_CONSTANT_COLOR",
    "CONSTANT_ALPHA",
    "ONE_MINUS_CONSTANT_ALPHA",
    "SRC_ALPHA_SATURATE",
};
