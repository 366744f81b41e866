#pragma once

#include <cstdint>

namespace zel {

// What the effect reports about itself; only the parameter count is read.
struct CgFXEffectDescription {
  int32_t ParameterCount = 0;
};

// One effect parameter as the effect describes it. Texts belong to the effect.
struct CgFXParameterDescription {
  const char* Name = nullptr;
  int32_t Handle = 0;
  const char* Semantic = nullptr;
  // 1 to 8; 1 has one-byte elements, 5 is a block of ByteSize bytes, the others 4-byte ones.
  int32_t TypeCode = 0;
  // (1, 0, 0, 0), (1, 1, 0, 0) or (1, 1, 1, 1) scalar; (n, 0, 0, 0) vector; (n, n, 0, 0) matrix.
  int32_t Dimensions[4] = {0, 0, 0, 0};
  int32_t ByteSize = 0;
  // Copied with the description, not read.
  int32_t Extra = 0;
};

// A compiled shading effect handed out by an effect importable. The CgFX state reads the
// parameters and sends their values; a renderer that can draw through effects uses the passes.
// No module of the player supplies one: scenes that name an effect draw without it.
class CgFXEffect {
 public:
  virtual ~CgFXEffect() = default;

  // Negative on failure.
  virtual int32_t GetDescription(CgFXEffectDescription& description) = 0;
  // Parameter number 0 to count - 1; negative on failure.
  virtual int32_t GetParameterDescription(int32_t parameter,
                                          CgFXParameterDescription& description) = 0;
  virtual void GetValue(int32_t handle, void* destination, int32_t byte_count) = 0;
  virtual void SetValue(int32_t handle, const void* source, int32_t byte_count) = 0;
  // Starts drawing with the effect; the number of passes.
  virtual int32_t Begin() = 0;
  virtual void BeginPass(int32_t pass) = 0;
  virtual void End() = 0;
};

}  // namespace zel
