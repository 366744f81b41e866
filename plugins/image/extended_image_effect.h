#pragma once

#include <cstddef>
#include <vector>

#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"
#include "runtime/vector2.h"

class BlurParamGroup;
class BorderParamGroup;
class ExtendedImageAttributesGroup;
class ParamListGroupC;
class RenderParamGroup;

// One copy of the image in a frame of the Extended Image effect, in layout coordinates.
struct ImageSample {
  // 0 to 3 the image corners, 4 to 7 the border corners; each bottom-left, bottom-right,
  // top-right, top-left.
  Vector2C corners[8];
  ColorC color;
};

// "VRK Extended Image": the Simple Image effect's quad with shifts of its four corners, an
// optional border behind it, OpenGL settings and buffer clears applied before it is drawn,
// and a motion trail of copies (samples), each with its own transform, time and alpha. The
// borders, the clear and the samples are weighed by the pixels they fill, from the frame's
// budget: the borders and the samples each draw in order while they fit.
class ExtendedImageEffect : public EffectC {
 public:
  // A document could ask for up to 2^31 samples in one frame (six frame counts of up to
  // 32767 multiplied), which would take minutes and gigabytes; a frame draws at most this
  // many, the most recent ones (about 50 ms of work).
  static constexpr int MAX_SAMPLES = 16384;

  // The groups by index.
  static constexpr int GROUP_TRANSFORM = 0;
  static constexpr int GROUP_ATTRIBUTES = 1;
  static constexpr int GROUP_RENDER = 2;
  static constexpr int GROUP_BORDER = 3;
  static constexpr int GROUP_BLUR = 4;
  // The corner shifts the Transform group has after the parameters of image_quad.h.
  static constexpr int TRANSFORM_UL_SHIFT = 4;
  static constexpr int TRANSFORM_UR_SHIFT = 5;
  static constexpr int TRANSFORM_BR_SHIFT = 6;
  static constexpr int TRANSFORM_BL_SHIFT = 7;

  // The five groups with their parameters.
  ExtendedImageEffect();
  // An undo copy: no groups until restore() hands them over.
  explicit ExtendedImageEffect(ExtendedImageEffect* source);
  // Deletes the five groups unless this is an undo copy.
  ~ExtendedImageEffect() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  // Chunks 0x1000 base part, 0x2000 transform, 0x3000 attributes, 0x4000 render, 0x5000
  // border, 0x6000 blur group.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  void set_default_file(int time, FileHandleC* file) override;
  ParamC* get_default_param(int kind) override;
  // On the image corners of the first sample of the last frame.
  bool hit_test(const Vector2C& point) override;
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override;
  Matrix2x3C* get_transform_matrix() override;

  // The samples of the last frame, in drawing order.
  const std::vector<ImageSample>& get_samples() const { return m_samples; }

 private:
  ParamListGroupC* m_transform = nullptr;
  ExtendedImageAttributesGroup* m_attributes = nullptr;
  RenderParamGroup* m_render = nullptr;
  BorderParamGroup* m_border = nullptr;
  BlurParamGroup* m_blur = nullptr;
  Matrix2x3C m_matrix;
  Box2C m_bbox;
  int m_selection = -1;
  int m_filter_mode = 1;
  std::vector<ImageSample> m_samples;

  // Takes the weight of the samples' quads from corner first_corner on (0 the images, 4 the
  // borders) in order while they fit: how many may be drawn.
  size_t take_fitting_quads(int first_corner) const;
};

// A new default Extended Image effect, owned by the caller.
CoreObjectC* CreateExtendedImageEffect();
