#pragma once

#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"
#include "runtime/vector2.h"

class ParamListGroupC;
class SimpleImageAttributesGroup;

// "VRK Simple Image": one image drawn as a textured, tinted quad in layout coordinates,
// placed by a pivot, rotation, scale and position. Without an image it draws a 50 x 50 quad
// in the fill colour.
class SimpleImageEffect : public EffectC {
 public:
  // The groups by index.
  static constexpr int GROUP_TRANSFORM = 0;
  static constexpr int GROUP_ATTRIBUTES = 1;

  // Both groups with their parameters.
  SimpleImageEffect();
  // An undo copy: no groups until restore() hands them over.
  explicit SimpleImageEffect(SimpleImageEffect* source);
  // Deletes both groups unless this is an undo copy.
  ~SimpleImageEffect() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunks 0x1000 base part, 0x2000 transform group, 0x3000 attributes group.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  void set_default_file(int time, FileHandleC* file) override;
  ParamC* get_default_param(int kind) override;
  bool hit_test(const Vector2C& point) override;
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override;
  Matrix2x3C* get_transform_matrix() override;

  // The quad's corners of the last frame, in layout coordinates.
  const Vector2C* get_corners() const { return m_corners; }
  const ColorC& get_color() const { return m_color; }

 private:
  ParamListGroupC* m_transform = nullptr;
  SimpleImageAttributesGroup* m_attributes = nullptr;
  Matrix2x3C m_matrix;
  Box2C m_bbox;
  Vector2C m_corners[4];
  ColorC m_color{0.0f, 0.0f, 0.0f, 1.0f};
  int m_selection = -1;
  int m_filter_mode = 1;
};

// A new default Simple Image effect, owned by the caller.
CoreObjectC* CreateSimpleImageEffect();
