#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "blur_module.h"
#include "platform/system/module_loader.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_desc.h"
#include "runtime/class_registry.h"
#include "runtime/effect.h"
#include "runtime/int_param.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_group.h"
#include "runtime/plugin_dll.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;
using namespace blur_test;

namespace {

constexpr int TRANSFORM = 0;
constexpr int ATTRIBUTES = 1;

// Releases a module object at the end of a scope.
struct Released {
  explicit Released(EffectC* object) : effect(object) {}
  ~Released() { release_object(effect); }
  EffectC* effect;
};

// A memory writer that remembers where each top-level chunk ended: the only document sizes
// at which a cut copy holds nothing but whole chunks.
class ChunkEndWriter : public MemChunkWriterC {
 public:
  int begin_chunk(uint32_t id, uint32_t version) override {
    const int status = MemChunkWriterC::begin_chunk(id, version);
    if (status == IO_OK) ++depth_;
    return status;
  }
  int end_chunk() override {
    const int status = MemChunkWriterC::end_chunk();
    if (status == IO_OK && --depth_ == 0) ends_.insert(get_bytes().size());
    return status;
  }
  const std::set<size_t>& ends() const { return ends_; }

 private:
  int depth_ = 0;
  std::set<size_t> ends_;
};

TEST(BlurModule, AnswersApiVersionSevenAndOneClass) {
  PluginDllC& dll = module();
  ASSERT_NE(dll.get_classdesc(0), nullptr) << "module not loaded from " << SORVANTE_BLUR_MODULE;
  EXPECT_EQ(dll.get_api_version(), 7);
  EXPECT_EQ(dll.get_classdesc_count(), 1);
  EXPECT_EQ(dll.get_classdesc(1), nullptr);
  EXPECT_EQ(dll.get_classdesc(-1), nullptr);
}

TEST(BlurModule, DescribesTheBlurEffect) {
  PluginClass::ClassDescC* desc = module().get_classdesc(0);
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->get_name(), "Blur Effect");
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_EFFECT);
  EXPECT_EQ(desc->get_class_id(), BLUR_CLASS_ID);
  EXPECT_EQ(desc->get_super_class_id(), SUPERCLASS_EFFECT);
  EXPECT_EQ(desc->get_extension_count(), 0);
  EXPECT_EQ(desc->get_extension(0), nullptr);
  EXPECT_EQ(desc->get_required_interface_count(), 1);
  ASSERT_NE(desc->get_required_interface(0), nullptr);
  EXPECT_EQ(*desc->get_required_interface(0), CLASS_OPENGL_DEVICE);
  EXPECT_EQ(*desc->get_required_interface(5), CLASS_NONE);
  for (const char* text : {desc->get_long_name(), desc->get_author(), desc->get_copyright(),
                           desc->get_web_url(), desc->get_help_url()}) {
    EXPECT_NE(text, nullptr);
  }
  // The help page lists every parameter and the range and choices of the blur.
  const std::string help = desc->get_help_url();
  for (const char* word : {"Position", "Pivot", "Scale", "Size", "0 to 32", "Direction",
                           "horizontal", "vertical", "both"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

TEST(BlurModule, ExportsOnlyTheFourModuleFunctions) {
  const std::set<std::string> expected = {"get_api_version", "get_classdesc",
                                          "get_classdesc_count", "get_dll_name"};
  EXPECT_EQ(exported_names(SORVANTE_BLUR_MODULE), expected);

  // The loader finds them under their plain names, and nothing of the runtime copy inside.
  platform::Module* loaded = platform::open_module(SORVANTE_BLUR_MODULE);
  ASSERT_NE(loaded, nullptr);
  for (const std::string& name : expected) {
    const char* names[] = {name.c_str()};
    EXPECT_NE(platform::find_module_symbol(loaded, names, 1), nullptr) << name;
  }
  const char* internal[] = {"_ZN7EffectC4loadEP12ChunkReaderC", "_ZN10BlurEffectC2Ev",
                            "_ZN15ParamListGroupC6createEP7EffectCPKci",
                            "_Z19get_classdesc_countv"};
  for (const char* name : internal) {
    EXPECT_EQ(platform::find_module_symbol(loaded, &name, 1), nullptr) << name;
  }
  platform::close_module(loaded);

  PluginClass::ClassDescC* desc = module().get_classdesc(0);
  ASSERT_NE(desc, nullptr);
}

TEST(BlurModule, RegistersFromAPluginsFolderAndCreatesTheEffect) {
  const test_files::TempFolder temp;
  const fs::path folder = temp / "plugins";
  fs::create_directory(folder);
  fs::copy_file(SORVANTE_BLUR_MODULE, folder / "blurplugin.dll");

  ClassRegistryC registry;
  registry.load_plugin_folder(folder.c_str());
  ASSERT_EQ(registry.get_class_count(), 1);
  EXPECT_STREQ(registry.get_class(0)->get_name(), "Blur Effect");
  EXPECT_STREQ(registry.get_dll_name(0), "blurplugin.dll");
  ASSERT_NE(registry.find_class(BLUR_CLASS_ID), nullptr);

  CoreObjectC* object = registry.create_object(BLUR_CLASS_ID);
  ASSERT_NE(object, nullptr);
  auto* effect = static_cast<EffectC*>(object);
  EXPECT_EQ(effect->get_class_id(), BLUR_CLASS_ID);
  EXPECT_EQ(effect->get_super_class_id(), SUPERCLASS_EFFECT);
  EXPECT_STREQ(effect->get_class_name(), "Blur");
  EXPECT_EQ(effect->get_flags(), 0x24u);
  ASSERT_NE(effect->get_time_segment(), nullptr);
  // create() of the object makes another of its class.
  auto* another = static_cast<EffectC*>(effect->create());
  ASSERT_NE(another, nullptr);
  EXPECT_EQ(another->get_class_id(), BLUR_CLASS_ID);
  another->release();
  effect->release();  // before the registry unloads the module
}

struct ParamCase {
  int group;
  int index;
  const char* name;
  int type;
  int id;
  float min;  // first channel
  float max;
  bool clamped;
};

TEST(BlurEffect, OffersItsParametersInTwoGroups) {
  EffectC* effect = create_effect();
  ASSERT_NE(effect, nullptr);
  Released guard(effect);
  ASSERT_EQ(effect->get_param_group_count(), 2);
  EXPECT_EQ(effect->get_param_group(2), nullptr);
  EXPECT_EQ(effect->get_param_group(-1), nullptr);
  ParamGroupC* transform = effect->get_param_group(TRANSFORM);
  ParamGroupC* attributes = effect->get_param_group(ATTRIBUTES);
  ASSERT_NE(transform, nullptr);
  ASSERT_NE(attributes, nullptr);
  EXPECT_STREQ(transform->get_name(), "Transform");
  EXPECT_STREQ(attributes->get_name(), "Attributes");
  EXPECT_EQ(transform->get_id(), 0);
  EXPECT_EQ(attributes->get_id(), 1);
  EXPECT_EQ(transform->get_parent(), effect);
  EXPECT_EQ(transform->get_parameter_count(), 3);
  EXPECT_EQ(attributes->get_parameter_count(), 2);

  const ParamCase cases[] = {
      {TRANSFORM, 0, "Position", PARAM_TYPE_VECTOR2, 0, 0, 0, false},
      {TRANSFORM, 1, "Pivot", PARAM_TYPE_VECTOR2, 1, 0, 0, false},
      {TRANSFORM, 2, "Scale", PARAM_TYPE_VECTOR2, 2, 0, 0, false},
      {ATTRIBUTES, 0, "Size", PARAM_TYPE_INT, 0, 0, 32, true},
      {ATTRIBUTES, 1, "Direction", PARAM_TYPE_INT, 1, 0, 2, true},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParamC* param = effect->get_param_group(c.group)->get_parameter(c.index);
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->get_name(), c.name);
    EXPECT_EQ(param->get_type(), c.type);
    EXPECT_EQ(param->get_id(), c.id);
    EXPECT_EQ(param->get_owner(), effect->get_param_group(c.group));
    EXPECT_NE(param->get_flags() & PARAM_ANIMATABLE, 0u);
    float min[2] = {-1, -1};
    float max[2] = {-1, -1};
    EXPECT_EQ(param->get_min_max(min, max), c.clamped);
    EXPECT_EQ(min[0], c.min);
    EXPECT_EQ(max[0], c.max);
  }

  Vector2C value;
  vector2_param(effect, TRANSFORM, 0)->get_val(0, value);
  EXPECT_EQ(value, Vector2C(0, 0));
  vector2_param(effect, TRANSFORM, 2)->get_val(0, value);
  EXPECT_EQ(value, Vector2C(1, 1));
  int size = -1;
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 4);

  IntParamC* direction = int_param(effect, ATTRIBUTES, 1);
  ASSERT_EQ(direction->get_label_count(), 3);
  EXPECT_STREQ(direction->get_label_name(0), "Horizontal");
  EXPECT_STREQ(direction->get_label_name(1), "Vertical");
  EXPECT_STREQ(direction->get_label_name(2), "Both");
  int chosen = -1;
  direction->get_val(0, chosen);
  EXPECT_EQ(chosen, 2);

  // Size is clamped to its range when set.
  int_param(effect, ATTRIBUTES, 0)->set_val(0, 40);
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 32);

  EXPECT_EQ(effect->get_default_param(1), transform->get_parameter(0));
  EXPECT_EQ(effect->get_default_param(3), transform->get_parameter(2));
  EXPECT_EQ(effect->get_default_param(4), transform->get_parameter(1));
  EXPECT_EQ(effect->get_default_param(2), nullptr);
  EXPECT_EQ(effect->get_default_param(0), nullptr);
}

// A document in the layout the effect reads, with chunks it does not know around and
// inside the ones it does: the effect base, a transform group with "Position", an
// attributes group with "Size", a "Direction" stored as another type and a parameter the
// effect does not have.
std::vector<uint8_t> document_with_unknown_chunks() {
  MemChunkWriterC w;
  w.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  w.begin_chunk(0x0042, 1);  // unknown, before everything
  w.write_u32(0xDEADBEEF);
  w.write_u32(3);
  w.end_chunk();

  w.begin_chunk(0x1000, 1);  // the effect base
  w.write_string("Blur 1");
  w.write_u32(0x25);
  TimeSegmentC segment;
  segment.set_offset(100);
  segment.add_key(0);
  segment.add_key(500);
  segment.save(&w);
  w.end_chunk();

  w.begin_chunk(0x2000, 1);  // transform group
  w.begin_chunk(0x1000, 1);
  w.write_string("Transform");
  w.write_u32(0x40);
  w.end_chunk();
  w.begin_chunk(0x2000, 1);  // "Position"
  w.write_u32(PARAM_TYPE_VECTOR2);
  Vector2ParamC* position = Vector2ParamC::create(nullptr, "Position", Vector2C(5, 6), 0, 0x81,
                                                  true, Vector2C(), Vector2C(), 0.1f);
  position->save(&w);
  position->release();
  w.end_chunk();
  w.begin_chunk(0x7000, 4);  // unknown inside the group
  w.write_u32(1);
  w.end_chunk();
  w.end_chunk();

  // Another version of a known chunk, whose bytes would break the load if it were read as
  // a group: its data claims a nested chunk of 3 bytes.
  w.begin_chunk(0x2000, 2);
  w.write_u32(0x1000);
  w.write_u32(1);
  w.write_u32(3);
  w.end_chunk();

  w.begin_chunk(0x3000, 1);  // attributes group
  w.begin_chunk(0x1000, 1);
  w.write_string("Attributes");
  w.write_u32(0x40);
  w.end_chunk();
  w.begin_chunk(0x2000, 1);  // "Size"
  w.write_u32(PARAM_TYPE_INT);
  IntParamC* size = IntParamC::create(nullptr, "Size", 12, 0, 1, true, 0, 32, 1);
  size->save(&w);
  size->release();
  w.end_chunk();
  w.begin_chunk(0x2001, 1);  // "Direction" stored as a float: passed over
  w.write_u32(PARAM_TYPE_FLOAT);
  w.write_float(0.0f);
  w.end_chunk();
  w.begin_chunk(0x2009, 1);  // no parameter 9
  w.write_u32(PARAM_TYPE_INT);
  w.write_u32(77);
  w.end_chunk();
  w.end_chunk();

  w.begin_chunk(0x9000, 1);  // unknown, with nested chunks, last in the document
  w.begin_chunk(0x1000, 1);
  w.write_string("not the effect base");
  w.end_chunk();
  w.end_chunk();
  w.close();
  return w.get_bytes();
}

TEST(BlurEffect, LoadPassesUnknownChunksOver) {
  EffectC* effect = create_effect();
  ASSERT_NE(effect, nullptr);
  Released guard(effect);
  EXPECT_EQ(load_effect(effect, document_with_unknown_chunks()), IO_OK);

  EXPECT_STREQ(effect->get_name(), "Blur 1");
  EXPECT_EQ(effect->get_flags(), 0x25u);
  EXPECT_EQ(effect->get_time_segment()->get_offset(), 100);
  EXPECT_EQ(effect->get_time_segment()->get_key_count(), 2);
  Vector2C position;
  vector2_param(effect, TRANSFORM, 0)->get_val(0, position);
  EXPECT_EQ(position, Vector2C(5, 6));
  int size = 0;
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 12);
  int direction = -1;
  int_param(effect, ATTRIBUTES, 1)->get_val(0, direction);
  EXPECT_EQ(direction, 2);  // the default: the stored one had another type
  EXPECT_STREQ(effect->get_param_group(ATTRIBUTES)->get_name(), "Attributes");
}

TEST(BlurEffect, LoadsInsideAnEnclosingChunkAndStopsAtItsEnd) {
  // As a layer loads it: the effect's chunks inside the layer's effect chunk, followed by
  // a chunk of the layer that the effect must leave alone.
  EffectC* source = create_effect();
  ASSERT_NE(source, nullptr);
  Released source_guard(source);
  int_param(source, ATTRIBUTES, 0)->set_val(0, 9);
  MemChunkWriterC w;
  w.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  w.begin_chunk(0x3000, 1);
  ASSERT_EQ(source->save(&w), IO_OK);
  w.end_chunk();
  w.begin_chunk(0x4444, 1);
  w.write_u32(1);
  w.end_chunk();
  w.close();

  EffectC* effect = create_effect();
  Released guard(effect);
  MemChunkReaderC reader(nullptr);
  const std::vector<uint8_t>& bytes = w.get_bytes();
  ASSERT_EQ(reader.open_memory(bytes.data(), bytes.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH),
            IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  EXPECT_EQ(effect->load(&reader), IO_OK);
  EXPECT_EQ(reader.get_chunk_depth(), 1);
  EXPECT_EQ(reader.close_chunk(), IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  EXPECT_EQ(reader.get_chunk_id(), 0x4444u);
  int size = 0;
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 9);
}

TEST(BlurEffect, SavedChunksRoundTripByteForByte) {
  EffectC* first = create_effect();
  ASSERT_NE(first, nullptr);
  Released first_guard(first);
  first->set_name("Soft focus");
  first->add_flags(0x100);
  first->get_time_segment()->add_key(0);
  first->get_time_segment()->add_key(2048);
  vector2_param(first, TRANSFORM, 0)->set_val(0, Vector2C(12.5f, -3.0f));
  vector2_param(first, TRANSFORM, 1)->set_val(0, Vector2C(1.0f, 2.0f));
  // An animated scale: its keys are saved with the parameter.
  Vector2ParamC* scale = vector2_param(first, TRANSFORM, 2);
  scale->add_flags(PARAM_ANIMATED);
  scale->set_val(0, Vector2C(0.5f, 0.5f));
  scale->set_val(1024, Vector2C(1.5f, 0.75f));
  int_param(first, ATTRIBUTES, 0)->set_val(0, 17);
  int_param(first, ATTRIBUTES, 1)->set_val(0, 1);

  const std::vector<uint8_t> saved = save_effect(first);
  ASSERT_GT(saved.size(), DOCUMENT_MAGIC_LENGTH);

  EffectC* second = create_effect();
  Released second_guard(second);
  ASSERT_EQ(load_effect(second, saved), IO_OK);
  const std::vector<uint8_t> resaved = save_effect(second);
  EffectC* third = create_effect();
  Released third_guard(third);
  ASSERT_EQ(load_effect(third, resaved), IO_OK);
  EXPECT_EQ(save_effect(third), resaved);
  EXPECT_EQ(resaved, saved);

  EXPECT_STREQ(third->get_name(), "Soft focus");
  EXPECT_EQ(third->get_flags(), 0x124u);
  Vector2C value;
  vector2_param(third, TRANSFORM, 2)->get_val(1024, value);
  EXPECT_EQ(value, Vector2C(1.5f, 0.75f));
  vector2_param(third, TRANSFORM, 0)->get_val(0, value);
  EXPECT_EQ(value, Vector2C(12.5f, -3.0f));
  int size = 0;
  int_param(third, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 17);
}

TEST(BlurEffect, ACutDocumentLoadsOnlyWhenItEndsAtAChunkEnd) {
  EffectC* source = create_effect();
  ASSERT_NE(source, nullptr);
  Released source_guard(source);
  source->set_name("Cut");
  vector2_param(source, TRANSFORM, 2)->add_flags(PARAM_ANIMATED);
  vector2_param(source, TRANSFORM, 2)->set_val(10, Vector2C(2, 2));
  ChunkEndWriter writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  ASSERT_EQ(source->save(&writer), IO_OK);
  writer.close();
  const std::vector<uint8_t> saved = writer.get_bytes();
  const std::set<size_t>& ends = writer.ends();
  // Three chunks: the effect base, the transform group and the attributes group.
  ASSERT_EQ(ends.size(), 3u);
  ASSERT_EQ(*ends.rbegin(), saved.size());

  // The magic alone holds no chunk at all.
  {
    std::vector<uint8_t> magic(saved.begin(), saved.begin() + DOCUMENT_MAGIC_LENGTH);
    EffectC* effect = create_effect();
    Released guard(effect);
    EXPECT_EQ(load_effect(effect, magic), IO_EOF);
  }
  // Every other cut. Where a top-level chunk has just ended, closing it reaches the end of
  // the document, which ends the load cleanly. Anywhere else the cut falls inside a header
  // or a field, or leaves a chunk that claims more bytes than the document still has (also
  // where one of its inner chunks has just ended), and the load fails. No crash and no
  // overrun either way (the sanitizer pass watches).
  int loaded = 0;
  for (size_t length = DOCUMENT_MAGIC_LENGTH + 1; length < saved.size(); ++length) {
    std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<long>(length));
    EffectC* effect = create_effect();
    Released guard(effect);
    const int status = load_effect(effect, cut);
    if (ends.count(length) != 0) {
      ++loaded;
      EXPECT_TRUE(status == IO_OK || status == IO_END) << "cut after a chunk, " << length << ": "
                                                       << status;
    } else {
      EXPECT_TRUE(status == IO_EOF || status == IO_READ_ERROR)
          << "cut inside a chunk, " << length << ": " << status;
    }
  }
  EXPECT_EQ(loaded, 2);
  // Cut after the first top-level chunk, the effect base (its size word follows the id and
  // the version): the name is read and the groups keep their defaults.
  size_t base_end = 0;
  for (int i = 3; i >= 0; --i) base_end = base_end << 8 | saved[DOCUMENT_MAGIC_LENGTH + 8 + i];
  base_end += DOCUMENT_MAGIC_LENGTH;
  ASSERT_EQ(ends.count(base_end), 1u);
  std::vector<uint8_t> base_only(saved.begin(), saved.begin() + static_cast<long>(base_end));
  EffectC* effect = create_effect();
  Released guard(effect);
  const int status = load_effect(effect, base_only);
  EXPECT_TRUE(status == IO_OK || status == IO_END) << status;
  EXPECT_STREQ(effect->get_name(), "Cut");
  Vector2C scale;
  vector2_param(effect, TRANSFORM, 2)->get_val(10, scale);
  EXPECT_EQ(scale, Vector2C(1, 1));
}

TEST(BlurEffect, AChunkSmallerThanItsHeaderIsAReadError) {
  std::vector<uint8_t> bad(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  for (uint8_t byte : {0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}) {
    bad.push_back(byte);
  }
  EffectC* effect = create_effect();
  Released guard(effect);
  EXPECT_EQ(load_effect(effect, bad), IO_READ_ERROR);
}

TEST(BlurEffect, CloneOwnsItsGroupsAndAnUndoCopySharesThem) {
  EffectC* effect = create_effect();
  ASSERT_NE(effect, nullptr);
  Released guard(effect);
  int_param(effect, ATTRIBUTES, 0)->set_val(0, 20);

  auto* clone = static_cast<EffectC*>(effect->clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->get_param_group(ATTRIBUTES), effect->get_param_group(ATTRIBUTES));
  int size = 0;
  int_param(clone, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 20);
  int_param(clone, ATTRIBUTES, 0)->set_val(0, 3);
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 20);
  clone->release();

  auto* undo = static_cast<EffectC*>(effect->clone_for_undo());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->get_source(), effect);
  EXPECT_EQ(undo->get_param_group(ATTRIBUTES), effect->get_param_group(ATTRIBUTES));
  undo->release();
  // The source's groups survive the undo copy.
  int_param(effect, ATTRIBUTES, 0)->get_val(0, size);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(save_effect(effect).empty(), false);
}

}  // namespace
