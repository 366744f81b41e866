#pragma once

// Test-only plug-in classes and helpers for the composition tests and benchmark: an
// effect with two parameter groups holding every parameter kind, an importable and an
// image importable with descriptors, and byte-level save/load helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/box2.h"
#include "runtime/class_desc.h"
#include "runtime/class_registry.h"
#include "runtime/effect.h"
#include "runtime/image_importable.h"
#include "runtime/importable.h"
#include "runtime/matrix2x3.h"

class ColorParamC;
class FileListC;
class FileParamC;
class FloatParamC;
class IntParamC;
class ParamListGroupC;
class SceneC;
class TextParamC;
class Vector2ParamC;
class Vector3ParamC;

namespace composition_test {

inline const ClassIdC TEST_EFFECT_CLASS(0x7E570001, 0x10);
inline const ClassIdC TEST_IMPORTABLE_CLASS(0x7E570002, 0x10);
inline const ClassIdC TEST_IMAGE_CLASS(0x7E570003, 0x10);
inline const ClassIdC TEST_MISSING_CLASS(0x7E5700FF, 0x10);

// Counts live test importables, so tests can see that each is released exactly once.
extern int g_live_importables;

// Stores a file name and a duration in its chunk 0x1000.
class TestImportableC : public ImportableC {
 public:
  TestImportableC();
  explicit TestImportableC(const char* file_name, int duration = 100);
  explicit TestImportableC(TestImportableC* source);
  ~TestImportableC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  const char* get_file_name() override { return m_file_name.c_str(); }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 1; }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_IMPORT; }
  ClassIdC get_class_id() override { return TEST_IMPORTABLE_CLASS; }
  const char* get_class_name() override { return "Test Importable"; }
  const char* get_info() override { return "test"; }
  void eval_state(int, DeviceContextC*, TimeContextC*) override {}
  int get_duration(TimeContextC*) override { return m_duration; }
  double get_start_label(TimeContextC*) override { return 1.5; }
  double get_end_label(TimeContextC*) override { return 2.5; }
  ClassIdC get_default_effect() override { return TEST_EFFECT_CLASS; }

  std::string m_file_name;
  int m_duration = 100;
};

class TestImageImportableC : public ImageImportableC {
 public:
  explicit TestImageImportableC(const char* file_name = "");
  ~TestImageImportableC() override;

  CoreObjectC* create() override { return new TestImageImportableC(); }
  EditableC* create_undo_copy() override { return new TestImageImportableC(); }
  void copy(EditableC* other) override;
  void restore(EditableC* other) override { copy(other); }
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  const char* get_file_name() override { return m_file_name.c_str(); }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 1; }
  ClassIdC get_class_id() override { return TEST_IMAGE_CLASS; }
  const char* get_class_name() override { return "Test Image"; }
  const char* get_info() override { return "1 x 1"; }
  void eval_state(int, DeviceContextC*, TimeContextC*) override {}
  int get_duration(TimeContextC*) override { return -1; }
  double get_start_label(TimeContextC*) override { return 0.0; }
  double get_end_label(TimeContextC*) override { return 0.0; }
  ClassIdC get_default_effect() override { return TEST_EFFECT_CLASS; }
  float get_width() override { return 1.0f; }
  float get_height() override { return 1.0f; }
  int get_data_width() override { return 1; }
  int get_data_height() override { return 1; }
  int get_data_pitch() override { return 4; }
  int get_data_bpp() override { return 32; }
  void* get_data() override { return m_pixel; }
  void bind_texture(DeviceInterfaceC*, int) override {}

  std::string m_file_name;
  uint8_t m_pixel[4] = {};
};

// An effect with a "Transform" group (id 0: "Position" vector2 id 0, "Scale" vector2 id
// 1, "Alpha" float 0..1 id 2) and an "Attributes" group (id 1: "Image" file id 0 for
// images, "Mode" int 0..3 with labels id 1, "Tint" colour id 2, "Caption" text id 3,
// "Axis" vector3 id 4). Chunks: 0x1000 base, 0x2000 transform, 0x3000 attributes.
class TestEffectC : public EffectC {
 public:
  struct Notification {
    int group_id;
    int param_id;
    int time;
  };

  TestEffectC();
  explicit TestEffectC(TestEffectC* source);
  ~TestEffectC() override;

  CoreObjectC* create() override { return new TestEffectC(); }
  EditableC* create_undo_copy() override { return new TestEffectC(this); }
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_param_group_count() override { return 2; }
  ParamGroupC* get_param_group(int index) override;
  ClassIdC get_class_id() override { return TEST_EFFECT_CLASS; }
  const char* get_class_name() override { return "Test Effect"; }
  void set_default_file(int time, FileHandleC* file) override;
  ParamC* get_default_param(int kind) override;
  int update_notify(int group_id, int param_id, int time) override;
  bool hit_test(const Vector2C&) override { return false; }
  int initialize(int reason, DeviceContextC*, TimeContextC*) override {
    m_initialized_with = reason;
    return 1;
  }
  void do_frame(int time, DeviceContextC*, TimeContextC*) override { m_last_frame = time; }
  Box2C get_bbox() override { return Box2C(); }
  Matrix2x3C* get_transform_matrix() override { return &m_matrix; }

  Vector2ParamC* position();
  Vector2ParamC* scale();
  FloatParamC* alpha();
  FileParamC* image();
  IntParamC* mode();
  ColorParamC* tint();
  TextParamC* caption();
  Vector3ParamC* axis();

  ParamListGroupC* m_transform = nullptr;
  ParamListGroupC* m_attributes = nullptr;
  std::vector<Notification> m_notifications;
  int m_initialized_with = 0;
  int m_last_frame = 0;
  Matrix2x3C m_matrix;
};

// Descriptor of one test class.
template <typename T>
class TestDescC : public PluginClass::ClassDescC {
 public:
  TestDescC(int class_type, ClassIdC class_id, SuperClassIdC super_class_id, const char* name)
      : m_type(class_type), m_id(class_id), m_super(super_class_id), m_name(name) {}
  CoreObjectC* create() override { return new T(); }
  int get_class_type() const override { return m_type; }
  ClassIdC get_class_id() const override { return m_id; }
  SuperClassIdC get_super_class_id() const override { return m_super; }
  const char* get_name() const override { return m_name; }
  const char* get_long_name() const override { return m_name; }
  const char* get_author() const override { return "tests"; }
  const char* get_copyright() const override { return "tests"; }
  const char* get_web_url() const override { return ""; }
  const char* get_help_url() const override { return ""; }
  int get_extension_count() const override { return 0; }
  const char* get_extension(int) const override { return nullptr; }
  int get_required_interface_count() const override { return 0; }
  const ClassIdC* get_required_interface(int) const override { return &CLASS_NONE; }

 private:
  int m_type;
  ClassIdC m_id;
  SuperClassIdC m_super;
  const char* m_name;
};

// Registers the test effect, importable and image importable.
void register_test_classes(ClassRegistryC& registry);

// A document holding the magic and one chunk (id chunk_id, version 1) with the object's
// save inside, then an empty chunk.
std::vector<uint8_t> save_object(EditableC& object, uint32_t chunk_id = 0x2000);

// The magic, the given chunk bytes and an empty chunk.
std::vector<uint8_t> with_magic(const std::vector<uint8_t>& chunks);

// What a load through load_object gave.
struct LoadResult {
  int status = -1;
  int depth_before = -1;  // the reader's depth when the object's load began
  int depth_after = -1;   // and when it returned
  int reader_error = -1;  // the reader's sticky status afterwards
  std::vector<std::string> errors;
  int patch_count = 0;
};

// Opens the document, opens its first chunk and lets the object load from inside it.
// Pointer patches are then filled from files (a null list leaves them), as the document
// loader does; a failed patch adds an error text.
LoadResult load_object(const std::vector<uint8_t>& document, EditableC& object,
                       ClassRegistryC* registry = nullptr, FileListC* files = nullptr);

// A document as a player reads it: file entries (chunk 0x1000, version 0x10000) and the
// scene (chunk 0x2000). save_document sets every handle's host value to its index first.
std::vector<uint8_t> save_document(SceneC& scene, FileListC& files);
// Reads such a document into scene and files; patches file references.
LoadResult load_document(const std::vector<uint8_t>& document, SceneC& scene, FileListC& files,
                         ClassRegistryC& registry);

}  // namespace composition_test
