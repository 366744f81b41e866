#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/scene/renderer.h"

namespace zel {

class ShaderFileReader;
class ShaderFileWriter;

// One named program parameter: Size four-float vectors bound from Register on, either stored
// or recomputed from the scene state before every upload (see ShaderConstType).
class ShaderConst : public Object {
 public:
  static const TypeRecord TYPE;

  // What the upload writes into the values first (stored as int32).
  enum ShaderConstType : int32_t {
    EYE_POSITION = 0,
    CAMERA_UP = 1,
    CAMERA_LEFT = 2,
    NONE = 3,
    MODELVIEW_PROJECTION_MATRIX = 4,
    MODELVIEW_MATRIX = 5,
    WORLD_MATRIX = 6,
    PROJECTION_MATRIX = 7,
    FOG_COLOR = 8,
    FOG_PARAMETERS = 9,
    MATERIAL_EMISSIVE = 10,
    MATERIAL_AMBIENT = 11,
    MATERIAL_DIFFUSE = 12,
    MATERIAL_SPECULAR = 13,
    MATERIAL_SHININESS = 14,
    LIGHT_POSITION = 15,
    LIGHT_DIRECTION = 16,
    LIGHT_AMBIENT = 17,
    LIGHT_DIFFUSE = 18,
    LIGHT_SPECULAR = 19,
    LIGHT_SPOT = 20,
    LIGHT_ATTENUATION = 21,
    NOT_UPLOADED = 22,
    STORED = 23
  };

  // Register 0, no values, type STORED, option 0, no name.
  ShaderConst();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ShaderConst() override;

 public:
  // Types the upload recomputes before sending (every type but NONE, NOT_UPLOADED and STORED).
  static bool IsComputed(int32_t type);
  // Four floats for a matrix type, one vector for the other computed types, 0 otherwise.
  static int32_t ComputedFloatCount(int32_t type);

  // Recomputes a computed type into the values from the renderer's camera and the drawable's
  // resolved states. At most Size vectors are written: a constant too small for its type keeps
  // the leading part of the value; the rest is dropped. Other types are left as stored.
  void ComputeFromState(Renderer& renderer, const Renderer::StateArray& states);

  int32_t GetRegister() const { return m_register; }
  void SetRegister(int32_t first) { m_register = first; }
  int32_t GetSize() const { return m_size; }
  // New values of `size` zero vectors (none for 0 or less).
  void SetSize(int32_t size);
  // Size x 4 floats, or null without values.
  float* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const float* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }
  int32_t GetTypeOption() const { return m_type_option; }
  void SetTypeOption(int32_t option) { m_type_option = option; }
  const char* GetConstName() const { return m_const_name.get(); }
  // Stores a copy; null clears it.
  void SetConstName(const char* name);

  // The program-file form: register, size, the values, type, option, name length and bytes.
  void WriteFile(ShaderFileWriter& writer) const;
  // False (the constant unchanged or partly read) when the bytes run out or a count is bad.
  bool ReadFile(ShaderFileReader& reader);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  int32_t m_register = 0;
  std::vector<float> m_data;
  int32_t m_size = 0;
  int32_t m_type = STORED;
  int32_t m_type_option = 0;
  std::unique_ptr<char[]> m_const_name;
};

namespace {
[[maybe_unused]] const bool g_shader_const_registered = ShaderConst::RegisterStreamFactory();
}  // namespace

}  // namespace zel
