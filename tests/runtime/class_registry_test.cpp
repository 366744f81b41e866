/*
 * Checks the class registry with descriptors whose created objects carry a tag in their flag byte,
 * so a test can tell which of two descriptors with equal ids did the creating. Registration keeps
 * call order and accepts the same descriptor twice, and lookups by an index past the count or by
 * an unknown id answer nullptr.
 */
#include "runtime/class_registry.h"

#include <gtest/gtest.h>

#include "runtime/class_desc.h"
#include "runtime/core_object.h"

namespace {

// The tag replaces the flag byte's starting value of 1, and create passes it on to the new object.
class TaggedObject : public CoreObjectC {
 public:
  explicit TaggedObject(uint8_t tag) { m_flag_byte = tag; }
  CoreObjectC* create() override { return new TaggedObject(m_flag_byte); }
};

// A descriptor whose objects carry its tag in their flag byte.
class TaggedDesc : public PluginClass::ClassDescC {
 public:
  TaggedDesc(const char* name, ClassIdC id, uint8_t tag) : m_name(name), m_id(id), m_tag(tag) {}
  CoreObjectC* create() override { return new TaggedObject(m_tag); }
  int get_class_type() const override { return CLASS_TYPE_EFFECT; }
  ClassIdC get_class_id() const override { return m_id; }
  SuperClassIdC get_super_class_id() const override { return SUPERCLASS_EFFECT; }
  const char* get_name() const override { return m_name; }
  const char* get_long_name() const override { return m_name; }
  const char* get_author() const override { return ""; }
  const char* get_copyright() const override { return ""; }
  const char* get_web_url() const override { return ""; }
  const char* get_help_url() const override { return ""; }
  int get_extension_count() const override { return 0; }
  const char* get_extension(int) const override { return nullptr; }
  int get_required_interface_count() const override { return 0; }
  const ClassIdC* get_required_interface(int) const override { return &CLASS_NONE; }

 private:
  const char* m_name;
  ClassIdC m_id;
  uint8_t m_tag;
};

TEST(ClassRegistry, KeepsRegistrationOrderWithoutDuplicateCheck) {
  TaggedDesc first("First", ClassIdC(1, 2), 10);
  TaggedDesc second("Second", ClassIdC(1, 3), 20);
  ClassRegistryC registry;
  registry.register_class(&first);
  registry.register_class(&second);
  registry.register_class(&first);
  ASSERT_EQ(registry.get_class_count(), 3);
  EXPECT_EQ(registry.get_class(0), &first);
  EXPECT_EQ(registry.get_class(1), &second);
  EXPECT_EQ(registry.get_class(2), &first);
  // Every entry, the duplicate included, reports "<internal>" as its module name.
  for (unsigned i = 0; i < 3; ++i) EXPECT_STREQ(registry.get_dll_name(i), "<internal>");
  EXPECT_EQ(registry.get_class(3), nullptr);
  EXPECT_EQ(registry.get_dll_name(3), nullptr);
  // The index is unsigned, so the largest value is simply out of range rather than negative.
  EXPECT_EQ(registry.get_class(0xFFFFFFFFu), nullptr);
}

TEST(ClassRegistry, CreatesThroughTheFirstMatchOnBothWords) {
  TaggedDesc only_b_differs("B", ClassIdC(7, 1), 1);
  TaggedDesc earlier("Earlier", ClassIdC(7, 2), 2);
  TaggedDesc later("Later", ClassIdC(7, 2), 3);
  ClassRegistryC registry;
  registry.register_class(&only_b_differs);
  registry.register_class(&earlier);
  registry.register_class(&later);

  // Both earlier and later match (7, 2); the earlier registration wins, and only_b_differs is
  // passed over because its second word is 1.
  EXPECT_EQ(registry.find_class(ClassIdC(7, 2)), &earlier);
  CoreObjectC* object = registry.create_object(ClassIdC(7, 2));
  ASSERT_NE(object, nullptr);
  // Tag 2 shows create_object went through that same first match.
  EXPECT_EQ(object->get_flag_byte(), 2);
  object->release();

  EXPECT_EQ(registry.find_class(ClassIdC(8, 2)), nullptr);
  EXPECT_EQ(registry.create_object(ClassIdC(8, 2)), nullptr);
  // No registered descriptor has CLASS_NONE, so nothing is created.
  EXPECT_EQ(registry.create_object(CLASS_NONE), nullptr);
}

TEST(ClassRegistry, EmptyRegistryAnswersNothing) {
  ClassRegistryC registry;
  EXPECT_EQ(registry.get_class_count(), 0);
  EXPECT_EQ(registry.get_class(0), nullptr);
  EXPECT_EQ(registry.get_dll_name(0), nullptr);
  EXPECT_EQ(registry.find_class(CLASS_OPENGL_DEVICE), nullptr);
}

}  // namespace
