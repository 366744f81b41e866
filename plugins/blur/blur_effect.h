#pragma once

#include "plugins/blur/screen_blur.h"
#include "runtime/box2.h"
#include "runtime/class_id.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"

class IntParamC;
class ParamListGroupC;
class Vector2ParamC;

// The blur effect's class id, which the demo's documents store for it.
const ClassIdC CLASS_BLUR_EFFECT(0xC7826FD6, 0x4AB048D8);

// Blurs what the layers below have drawn inside a rectangle of the screen. The rectangle is
// the composition's frame, moved and scaled by the "Transform" group as the image effects
// place their images: its corners, taken about the frame's centre, are shifted by "Pivot",
// scaled by "Scale" and put at the frame's centre plus "Position". The "Attributes" group
// gives the blur radius in pixels ("Size", 0 to 32; 0 leaves the picture as it is) and the
// axes it blurs along ("Direction").
class BlurEffect : public EffectC {
 public:
  // Group ids, which are also their indices.
  static constexpr int GROUP_TRANSFORM = 0;
  static constexpr int GROUP_ATTRIBUTES = 1;
  // Parameter ids of the transform group.
  static constexpr int PARAM_POSITION = 0;
  static constexpr int PARAM_PIVOT = 1;
  static constexpr int PARAM_SCALE = 2;
  // Parameter ids of the attributes group.
  static constexpr int PARAM_SIZE = 0;
  static constexpr int PARAM_DIRECTION = 1;
  // Values of "Direction".
  static constexpr int DIRECTION_HORIZONTAL = 0;
  static constexpr int DIRECTION_VERTICAL = 1;
  static constexpr int DIRECTION_BOTH = 2;

  BlurEffect();
  // An undo copy: no groups of its own until restore() shares the source's.
  explicit BlurEffect(BlurEffect* source);
  // Releases both groups unless this is an undo copy.
  ~BlurEffect() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunks 0x1000 (the effect base), 0x2000 (transform group), 0x3000 (attributes group),
  // each version 1.
  int save(ChunkWriterC* writer) override;
  // Reads the chunks save() writes and passes every other chunk over.
  int load(ChunkReaderC* reader) override;

  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // The effect shows no file: nothing to set.
  void set_default_file(int time, FileHandleC* file) override;
  // 1 "Position", 3 "Scale", 4 "Pivot"; null for other kinds.
  ParamC* get_default_param(int kind) override;
  // Inside the rectangle of the last frame.
  bool hit_test(const Vector2C& point) override;
  // Nothing to prepare: the texture the blur needs is made in each frame.
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  // The rectangle of the last frame, in layout coordinates.
  Box2C get_bbox() override;
  // Maps the effect's own coordinates (the frame's size, centred on the origin) to the
  // layout, as of the last frame.
  Matrix2x3C* get_transform_matrix() override;

 private:
  // Reads the transform group at time and places the rectangle on the frame.
  void update_rectangle(int time, const Box2C& frame);

  // The parameters are looked up in their groups each time: a group's copy() replaces
  // its parameters by new ones, so pointers kept here would go stale.
  Vector2ParamC* find_vector2(int id);
  IntParamC* find_int(int id);

  ParamListGroupC* m_transform = nullptr;
  ParamListGroupC* m_attributes = nullptr;
  Matrix2x3C m_transform_matrix;
  Box2C m_bbox;
  ScreenBlur m_blur;
};
