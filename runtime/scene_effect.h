#pragma once

#include "runtime/box2.h"
#include "runtime/effect.h"
#include "runtime/matrix2x3.h"
#include "runtime/vector2.h"

class FileParamC;
class IntParamC;
class ParamListGroupC;
class Vector2ParamC;

// The built-in "Scene Effect": plays the nested scene of a "Scene" importer inside a layer,
// its rectangle placed in the outer layout by "Position" and "Scale", drawn exactly as the
// player draws the outer scene. Owns its two groups; an undo copy shares its source's.
class SceneEffectC : public EffectC {
 public:
  // "Transform" (id 0: "Position", "Scale") and "Attributes" (id 1: "Scene", "Clear
  // Layout").
  SceneEffectC();
  // An undo copy without groups; restore() shares the source's.
  explicit SceneEffectC(SceneEffectC* source);
  // Releases both groups unless this is an undo copy.
  ~SceneEffectC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // The base's copy, then each group copies the other effect's group.
  void copy(EditableC* other) override;
  // The base's restore; the group pointers are taken over.
  void restore(EditableC* other) override;
  // Chunks 0x1000 (base), 0x2000 (transform group), 0x3000 (attributes group), version 1;
  // answers the attributes group's status.
  int save(ChunkWriterC* writer) override;
  // The status that ended the chunk loop (IO_END after a complete effect).
  int load(ChunkReaderC* reader) override;

  int get_param_group_count() override;
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override;
  const char* get_class_name() override;
  // Puts the file into "Scene" under the effect's undo record.
  void set_default_file(int time, FileHandleC* file) override;
  // 1 "Position", 3 "Scale", null otherwise.
  ParamC* get_default_param(int kind) override;
  // Even-odd test against the corners of the last frame.
  bool hit_test(const Vector2C& point) override;
  int initialize(int reason, DeviceContextC* device_context, TimeContextC* time_context) override;
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  // The layout bounds of the last frame.
  Box2C get_bbox() override;
  // The layout transform of the last frame.
  Matrix2x3C* get_transform_matrix() override;

  Vector2ParamC* position();
  Vector2ParamC* scale();
  FileParamC* scene_file();
  IntParamC* clear_layout();

 private:
  ParamListGroupC* m_transform_group = nullptr;
  ParamListGroupC* m_attributes_group = nullptr;
  Matrix2x3C m_transform;
  Box2C m_bbox;
  Vector2C m_corners[4];
  // Set while the effect draws its nested scene, so a scene that holds itself stops.
  bool m_drawing = false;
};
