#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel {

class ShaderConstants;
class ShaderFileReader;
class ShaderFileWriter;

// The text of a programmable-pipeline program pair (slots 0 and 1) and the constants that go
// with it. The renderer that binds a shader compiles slot 0 on first use and keeps its program
// id in the user data; every live renderer drops that program when the shader dies.
class Shader : public Object {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t PROGRAM_SLOTS = 2;
  static constexpr int32_t USER_DATA_SIZE = 8;
  static constexpr int32_t DEFAULT_VERSION = 11;

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // Takes a counted reference to the constants (null allowed); both slots empty, versions 11.
  explicit Shader(ShaderConstants* constants);
  // Every live renderer releases its program object of this shader.
  ~Shader() override;

 public:
  // Own virtual operations, after Object's, in this order.
  // 0 here, 1 for a vertex shader, 2 for a pixel shader.
  virtual int32_t GetShaderType() const;
  // Writes the program file (created or truncated); false when it cannot be written.
  virtual bool SaveToFile(const char* path) = 0;
  virtual void WritePrograms(ShaderFileWriter& writer) const;
  // Reads a program file body; false on bad data (a slot index other than 0 or 1, counts or
  // lengths past the bytes), with the programs and constants read so far kept.
  virtual bool ReadPrograms(ShaderFileReader& reader);

  // Program text of slot 0 or 1, or null (also for any other slot).
  const char* GetProgram(int32_t slot) const;
  // Stores a copy of the text (null or empty empties the slot); ignored for another slot.
  void SetProgram(int32_t slot, const char* text);
  // Version of slot 0 or 1; 0 for any other slot.
  int32_t GetVersion(int32_t slot) const;
  void SetVersion(int32_t slot, int32_t version);
  // Belongs to the renderer that bound the shader.
  uint8_t* GetUserData() { return m_user_data; }
  const uint8_t* GetUserData() const { return m_user_data; }
  ShaderConstants* GetConstants() const { return m_constants.Get(); }
  void SetConstants(ShaderConstants* constants);

  template <class Fields>
  void StreamFields(Fields& fields);

  // Enters "ZelShader" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // Writes the program file to `path` through WritePrograms.
  bool WriteProgramFile(const char* path) const;

 private:
  std::unique_ptr<char[]> m_programs[PROGRAM_SLOTS];
  int32_t m_versions[PROGRAM_SLOTS] = {DEFAULT_VERSION, DEFAULT_VERSION};
  uint8_t m_user_data[USER_DATA_SIZE] = {};
  Pointer<ShaderConstants> m_constants;
};

namespace {
[[maybe_unused]] const bool g_shader_registered = Shader::RegisterStreamFactory();
}  // namespace

}  // namespace zel
