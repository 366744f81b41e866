/*
 * Checks that class ids compare on both words and super class ids on their single word, and that
 * core objects start with flag byte 1 and are destroyed through the virtual destructor by both
 * release paths.
 */
#include "runtime/class_id.h"

#include <gtest/gtest.h>

#include "runtime/core_object.h"

namespace {

TEST(ClassId, ComparesBothWords) {
  EXPECT_EQ(ClassIdC(), CLASS_NONE);
  EXPECT_NE(ClassIdC(0, 10), ClassIdC(0, 11));  // second word only
  EXPECT_NE(ClassIdC(1, 10), ClassIdC(0, 10));
  EXPECT_EQ(ClassIdC(0x66600009, 0x10), ClassIdC(0x66600009, 0x10));
  ClassIdC copy(CLASS_OPENGL_DEVICE);
  EXPECT_EQ(copy.get_id_a(), 0u);
  EXPECT_EQ(copy.get_id_b(), 10000u);
  copy = CLASS_SCENE_EFFECT;
  EXPECT_EQ(copy, ClassIdC(0, 10));
}

TEST(ClassId, SuperClassIdsCompareTheirWord) {
  EXPECT_EQ(SUPERCLASS_IMAGE_IMPORT, SuperClassIdC(0x2000001));
  EXPECT_NE(SUPERCLASS_IMPORT, SUPERCLASS_IMAGE_IMPORT);
  EXPECT_EQ(SuperClassIdC(), SUPERCLASS_NONE);
}

// Counts destructions through a shared counter; create hands the same counter to the new object,
// so both add to one int.
class CountedObject : public CoreObjectC {
 public:
  explicit CountedObject(int* destroyed) : m_destroyed(destroyed) {}
  ~CountedObject() override { ++*m_destroyed; }
  CoreObjectC* create() override { return new CountedObject(m_destroyed); }

 private:
  int* m_destroyed;
};

TEST(CoreObject, FlagStartsAtOneAndReleaseDestroysThroughTheVirtualDestructor) {
  int destroyed = 0;
  CoreObjectC* object = new CountedObject(&destroyed);
  EXPECT_EQ(object->get_flag_byte(), 1);
  object->set_flag_byte(0xFE);
  EXPECT_EQ(object->get_flag_byte(), 0xFE);
  CoreObjectC* other = object->create();
  EXPECT_EQ(other->get_flag_byte(), 1);
  object->release();
  release_object(other);
  EXPECT_EQ(destroyed, 2);
  release_object(nullptr);  // does nothing
}

}  // namespace
