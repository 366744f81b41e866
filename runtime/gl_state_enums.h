#pragma once

// GLEW before any other OpenGL header: a file that includes this one takes its OpenGL from GLEW.
#include <GL/glew.h>

#include "runtime/blend_factor_names.h"

// The OpenGL constants of the fixed-function state choices that documents and scene streams
// store as numbers, indexed by the stored number: the render-state effect and the scene
// renderer send the same constant for the same number. Each constant is the one of the same
// name as the choice.

// NEVER to ALWAYS.
inline constexpr GLenum COMPARE_FUNCTION_ENUMS[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// ADD, SUBTRACT, REVERSE_SUBTRACT, MIN, MAX.
inline constexpr GLenum BLEND_EQUATION_ENUMS[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT,
                                                  GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// In the order of BLEND_FACTOR_NAMES; destinations are the first DESTINATION_BLEND_FACTOR_COUNT.
inline constexpr GLenum BLEND_FACTOR_ENUMS[BLEND_FACTOR_COUNT] = {GL_ZERO,
                                                                  GL_ONE,
                                                                  GL_SRC_COLOR,
                                                                  GL_ONE_MINUS_SRC_COLOR,
                                                                  GL_DST_COLOR,
                                                                  GL_ONE_MINUS_DST_COLOR,
                                                                  GL_SRC_ALPHA,
                                                                  GL_ONE_MINUS_SRC_ALPHA,
                                                                  GL_DST_ALPHA,
                                                                  GL_ONE_MINUS_DST_ALPHA,
                                                                  GL_CONSTANT_COLOR,
                                                                  GL_ONE_MINUS_CONSTANT_COLOR,
                                                                  GL_CONSTANT_ALPHA,
                                                                  GL_ONE_MINUS_CONSTANT_ALPHA,
                                                                  GL_SRC_ALPHA_SATURATE};

// LINEAR, EXP, EXP2.
inline constexpr GLenum FOG_MODE_ENUMS[] = {GL_LINEAR, GL_EXP, GL_EXP2};
