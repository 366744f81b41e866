/*
 * Tests how a screen polygon owns its mesh: it takes a reference on the mesh, name searches
 * descend into the mesh, and its stream record is the object part followed by one mesh id. That id
 * is linked only when it names a TriMesh loaded from the same stream. The tests also check that a
 * record cut short fails the load and that the text tree gains a child once a mesh is set.
 * WatchedMesh reports its destruction through a counter owned by the test, so a test can see
 * exactly when the last reference to a mesh is released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/screen_polygon.h"
#include "engine/scene/tri_mesh.h"
#include "tests/scene/scene_test_util.h"

namespace {

using zel::Object;
using zel::Pointer;
using zel::SceneStream;
using zel::ScreenPolygon;
using zel::TriMesh;
using zel_test::StreamBuilder;

// Counts its destructions.
class WatchedMesh : public TriMesh {
 public:
  // The counter must outlive the mesh, because the destructor writes through this pointer.
  explicit WatchedMesh(int32_t* destroyed) : m_destroyed(destroyed) {}

 protected:
  // Protected, so the mesh can only be destroyed when its last reference is released, never by a
  // direct delete.
  ~WatchedMesh() override { ++*m_destroyed; }

 private:
  int32_t* m_destroyed;
};

// In the first block the polygon holds the only reference, so leaving the scope destroys the mesh.
// In the second block kept also holds one, so the mesh survives and its count drops back to 1.
TEST(ScreenPolygon, ReleasingThePolygonReleasesAMeshNobodyElseHolds) {
  int32_t destroyed = 0;
  {
    Pointer<ScreenPolygon> polygon(new ScreenPolygon());
    polygon->SetMesh(new WatchedMesh(&destroyed));
    // The polygon's reference is the only one on a mesh created with a bare new.
    EXPECT_EQ(polygon->GetMesh()->GetReferenceCount(), 1);
  }
  EXPECT_EQ(destroyed, 1);

  destroyed = 0;
  Pointer<TriMesh> kept(new WatchedMesh(&destroyed));
  {
    Pointer<ScreenPolygon> polygon(new ScreenPolygon());
    polygon->SetMesh(kept.Get());
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(kept->GetReferenceCount(), 1);
}

// FindByName returns the polygon when its own name matches, before it looks at the mesh.
// FindAllByName collects matches in that same order, polygon first and then mesh.
TEST(ScreenPolygon, NameSearchReachesTheMesh) {
  Pointer<ScreenPolygon> polygon(new ScreenPolygon());
  polygon->SetName("overlay");
  EXPECT_EQ(polygon->FindByName("quad"), nullptr);  // no mesh yet
  Pointer<TriMesh> mesh(new TriMesh());
  mesh->SetName("quad");
  polygon->SetMesh(mesh.Get());
  EXPECT_EQ(polygon->FindByName("quad"), mesh.Get());
  EXPECT_EQ(polygon->FindByName("overlay"), polygon.Get());
  EXPECT_EQ(polygon->FindByName("other"), nullptr);
  mesh->SetName("overlay");
  std::vector<Object*> found;
  polygon->FindAllByName("overlay", found);
  EXPECT_EQ(found, (std::vector<Object*>{polygon.Get(), mesh.Get()}));
}

TEST(ScreenPolygonStream, LoadsOwningAMeshFromTheSameStream) {
  Pointer<ScreenPolygon> polygon(new ScreenPolygon());
  polygon->SetName("overlay");
  Pointer<TriMesh> mesh(new TriMesh());
  mesh->SetName("quad");
  polygon->SetMesh(mesh.Get());
  // Only the 7 name bytes separate this size from a bare polygon with no mesh, so the mesh id
  // takes the same room whether or not a mesh is set.
  EXPECT_EQ(polygon->GetDiskSize(), Pointer<ScreenPolygon>(new ScreenPolygon())->GetDiskSize() +
                                        7 /* "overlay" */);
  std::vector<uint8_t> block = zel_test::SaveObjects({polygon.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  ASSERT_EQ(stream.GetTopLevelCount(), 1);
  auto* loaded =
      static_cast<ScreenPolygon*>(Object::CastTo(stream.GetTopLevel(0), ScreenPolygon::TYPE));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetMesh(), nullptr);
  // Loading builds a new mesh object rather than reusing the one in memory.
  EXPECT_NE(loaded->GetMesh(), mesh.Get());
  EXPECT_STREQ(loaded->GetMesh()->GetName(), "quad");
  // Registering the polygon registers its mesh: the block is the same on a second save.
  zel_test::ExpectRoundTrip({polygon.Get()});
  // The loaded copy must also save to identical bytes, including its mesh.
  zel_test::ExpectRoundTrip({loaded});
}

// Each case points the mesh id at something that is not a loaded TriMesh. The load still succeeds,
// and the link is left null.
TEST(ScreenPolygonStream, RecordIsTheObjectPartAndTheMeshId) {
  struct Case {
    const char* what;
    uint32_t mesh_id;
  };
  // Record 2 is a screen polygon, not a mesh: the link must not take it.
  const Case cases[] = {{"no mesh", 0}, {"unknown id", 77}, {"another class", 2}};
  for (const Case& c : cases) {
    StreamBuilder b;
    b.TopLevel();
    b.ObjectPart("ZelScreenPolygon", 1, "poly", 0, 1, 0);
    b.UInt32(c.mesh_id);
    // A second top-level record gives id 2 an object to resolve to, so the "another class" case
    // tests the type check rather than a missing id.
    b.TopLevel();
    b.ObjectPart("ZelScreenPolygon", 2, "", 0, 2, 0);
    b.UInt32(0);
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes)) << c.what;
    auto* polygon =
        static_cast<ScreenPolygon*>(Object::CastTo(stream.GetTopLevel(0), ScreenPolygon::TYPE));
    ASSERT_NE(polygon, nullptr) << c.what;
    EXPECT_STREQ(polygon->GetName(), "poly");
    EXPECT_EQ(polygon->GetMesh(), nullptr) << c.what;
  }
}

// Only two bytes follow the object part where the 4-byte mesh id belongs.
TEST(ScreenPolygonStream, TruncatedRecordFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelScreenPolygon", 1, "poly", 0, 1, 0);
  b.Byte(1).Byte(0);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
}

// The header string is the class key followed by the object name in angle brackets. Setting a mesh
// adds exactly one child to the tree.
TEST(ScreenPolygonText, HeaderAndTheMeshTree) {
  Pointer<ScreenPolygon> polygon(new ScreenPolygon());
  polygon->SetName("overlay");
  std::unique_ptr<zel::TextTree> bare = polygon->BuildTextTree(true);
  EXPECT_EQ(bare->GetStringCount(), 1);
  EXPECT_EQ(std::string(bare->GetString(0)), "ZelScreenPolygon <overlay>");
  EXPECT_EQ(bare->GetChildCount(), 1);
  polygon->SetMesh(new TriMesh());
  EXPECT_EQ(polygon->BuildTextTree(true)->GetChildCount(), 2);
}

}  // namespace
