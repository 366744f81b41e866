/*
 * Checks Polyline normal computation, stream loading and saving, bound fitting, drawing and text
 * output, plus the Polypoint record. MakeLine builds a line in code and fills its normals with a
 * sentinel, so each case can see which normals ComputeNormals overwrote. PolylineBlock writes a
 * record byte by byte: the Geometry part with id 1, whose vertex reference is id 2, then the
 * closed byte and active quantity, then the vertex container record with id 2. Loaded objects are
 * taken from the stream's first top-level slot through Object::CastTo, which gives null for
 * another class, so each cast is checked before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/polyline.h"
#include "engine/scene/polypoint.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/scene/polyline_test_records.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"

namespace {

using zel::Object;
using zel::Pointer;
using zel::Polyline;
using zel::Polypoint;
using zel::SceneStream;
using zel::SmartVector3fDataContainer;
using zel::Vector3f;
using zel_test::GeometryIds;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

// The square root of one half, and the cosine and sine of 22.5 degrees: the unit bisectors that
// the right-angle bend and the corners closing it produce.
const float kHalfRoot2 = 0.70710678f;
const float kCos225 = 0.92387953f;
const float kSin225 = 0.38268343f;

// Gives the line one vertex container holding `points` and a normal container of `normal_count`
// entries, which may differ from the vertex count so the mismatch cases can be built.
Pointer<Polyline> MakeLine(const std::vector<Vector3f>& points, bool closed,
                           int32_t normal_count) {
  Pointer<Polyline> line(new Polyline());
  line->SetVertexQuantity(static_cast<int32_t>(points.size()));
  Pointer<SmartVector3fDataContainer> positions(new SmartVector3fDataContainer());
  positions->Elements() = points;
  line->SetVertexContainer(positions.Get());
  // Sentinels show which normals were written.
  Pointer<SmartVector3fDataContainer> normals(new SmartVector3fDataContainer());
  normals->Elements().assign(static_cast<size_t>(normal_count), Vector3f(9, 9, 9));
  line->SetNormalContainer(normals.Get());
  line->SetClosed(closed);
  return line;
}

// Every expectation matches the unit vector of the incoming edge direction minus the outgoing one,
// with a zero-length edge giving a zero direction. For the closed bend at vertex 0, the incoming
// edge from (1,1,0) gives (-0.707,-0.707,0) and the outgoing edge gives (1,0,0). Their difference
// is (-1.707,-0.707,0), which normalises to (-0.924,-0.383,0). On an open line each end takes its
// neighbour's normal, and a straight run has a zero difference, so it stays zero.
TEST(PolylineNormals, BisectorsOfOpenAndClosedLines) {
  const std::vector<Vector3f> bend = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const Vector3f middle(kHalfRoot2, -kHalfRoot2, 0);
  const Vector3f zero(0, 0, 0);
  const Vector3f kept(9, 9, 9);
  struct Case {
    const char* what;
    std::vector<Vector3f> points;
    bool closed;
    int32_t normal_count;
    std::vector<Vector3f> expected;
  };
  const std::vector<Case> cases = {
      {"open bend: the ends copy the middle", bend, false, 3, {middle, middle, middle}},
      {"closed bend: the ends bisect towards the wrap",
       bend, true, 3, {Vector3f(-kCos225, -kSin225, 0), middle, Vector3f(kSin225, kCos225, 0)}},
      {"straight run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, 3, {zero, zero, zero}},
      {"open right angle of four",
       {{0, 0, 0}, {0, 0, 2}, {0, 3, 2}, {0, 3, 5}}, false, 4,
       {Vector3f(0, -kHalfRoot2, kHalfRoot2), Vector3f(0, -kHalfRoot2, kHalfRoot2),
        Vector3f(0, kHalfRoot2, -kHalfRoot2), Vector3f(0, kHalfRoot2, -kHalfRoot2)}},
      {"repeated vertex: zero-length side", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, false, 3,
       {Vector3f(-1, 0, 0), Vector3f(-1, 0, 0), Vector3f(-1, 0, 0)}},
      {"one segment has no bend", {{0, 0, 0}, {1, 0, 0}}, false, 2, {zero, zero}},
      {"a closed pair is bent like an open one", {{0, 0, 0}, {1, 0, 0}}, true, 2, {zero, zero}},
      {"one vertex: nothing written", {{1, 2, 3}}, true, 1, {kept}},
      {"normals shorter than the vertices: nothing written", bend, false, 2, {kept, kept}},
  };
  for (const Case& c : cases) {
    Pointer<Polyline> line = MakeLine(c.points, c.closed, c.normal_count);
    line->ComputeNormals();
    const std::vector<Vector3f>& normals = line->GetNormalContainer()->Elements();
    // Sizes are checked first so the element loop below cannot read past either vector.
    ASSERT_EQ(normals.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < normals.size(); ++i) {
      SCOPED_TRACE(std::string(c.what) + ", vertex " + std::to_string(i));
      zel_test::ExpectVectorNear(normals[i], c.expected[i]);
    }
  }
}

TEST(PolylineNormals, FewerVerticesThanTheQuantityWritesNothing) {
  // The line has three points and four normals, and the normal count matches the quantity set
  // below. Only the missing fourth vertex stops ComputeNormals, so every sentinel must survive.
  Pointer<Polyline> line = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, 4);
  line->SetVertexQuantity(4);
  line->ComputeNormals();
  for (const Vector3f& n : line->GetNormalContainer()->Elements()) EXPECT_EQ(n, Vector3f(9, 9, 9));
}

// A polyline of five vertices (ids: line 1, vertices 2) with the given closed byte.
StreamBuilder PolylineBlock(uint8_t closed, int32_t active, int32_t vertex_quantity = 5) {
  StreamBuilder b;
  b.TopLevel();
  GeometryIds ids;
  ids.vertices = 2;
  zel_test::GeometryRecord(b, "ZelPolyline", 1, vertex_quantity, ids);
  // These are the five bytes after the Geometry part, the closed flag and the active quantity,
  // which the disk-size test adds to Geometry::GetDiskSize.
  b.Byte(closed).Int32(active);
  zel_test::Vector3fRecord(b, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}});
  return b;
}

// The record stores no indices, so loading builds identity indices 0..4 for the five vertices. The
// closed byte 7 tests a value other than 1, and an active quantity of 4, under the five vertices,
// is kept unchanged.
TEST(PolylineStream, RecordLoadsWithIdentityIndices) {
  StreamBuilder b = PolylineBlock(7, 4);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* line = static_cast<Polyline*>(Object::CastTo(stream.GetTopLevel(0), Polyline::TYPE));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsClosed());  // any non-zero byte
  EXPECT_EQ(line->GetActiveQuantity(), 4);
  EXPECT_EQ(line->GetVertexQuantity(), 5);
  ASSERT_NE(line->GetVertexContainer(), nullptr);
  EXPECT_EQ(line->GetVertexContainer()->GetQuantity(), 5);
  ASSERT_NE(line->GetIndices(), nullptr);
  EXPECT_EQ(line->GetIndices()->Elements(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(PolylineStream, DiskSizeIsTheGeometryPartPlusFive) {
  StreamBuilder b = PolylineBlock(1, 5);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* line = static_cast<Polyline*>(Object::CastTo(stream.GetTopLevel(0), Polyline::TYPE));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetDiskSize(), line->Geometry::GetDiskSize() + 5);
  zel_test::ExpectRoundTrip({line});
}

TEST(PolylineStream, OpenAndClosedFormsRoundTrip) {
  for (bool closed : {false, true}) {
    Pointer<Polyline> line = MakeLine({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, closed, 3);
    // An active quantity of 2 over three vertices must survive saving and reloading for both
    // closed values. The reloaded vertices are compared element by element with the originals.
    line->SetActiveQuantity(2);
    std::vector<uint8_t> block = zel_test::SaveObjects({line.Get()});
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, block));
    auto* loaded = static_cast<Polyline*>(Object::CastTo(stream.GetTopLevel(0), Polyline::TYPE));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->IsClosed(), closed);
    EXPECT_EQ(loaded->GetActiveQuantity(), 2);
    EXPECT_EQ(loaded->GetVertexContainer()->Elements(), line->GetVertexContainer()->Elements());
    zel_test::ExpectRoundTrip({line.Get()});
  }
}

// An active quantity of 1000 against five vertices loads as 5, clamped to the vertex count.
TEST(PolylineStream, ActiveQuantityAboveTheVerticesIsCut) {
  StreamBuilder b = PolylineBlock(0, 1000);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* line = static_cast<Polyline*>(Object::CastTo(stream.GetTopLevel(0), Polyline::TYPE));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetActiveQuantity(), 5);
}

// A vertex quantity of 0x7FFFFFFF, far beyond the five vectors the block carries, fails the whole
// load and leaves no top-level object in the stream.
TEST(PolylineStream, VertexQuantityNoBlockCouldHoldFailsTheLoad) {
  StreamBuilder b = PolylineBlock(0, 0, 0x7FFFFFFF);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

TEST(Polyline, TheModelBoundHoldsEveryVertex) {
  for (bool closed : {false, true}) {
    Pointer<Polyline> line = MakeLine({{-2, 0, 0}, {4, 0, 0}, {4, 3, 1}}, closed, 3);
    line->FitModelBound();
    const zel::Sphere& bound = line->GetModelBound();
    for (const Vector3f& p : line->GetVertexContainer()->Elements()) {
      // This is the distance from the sphere centre to each vertex, allowed a small float
      // tolerance over the radius.
      const Vector3f d(p.X - bound.Centre.X, p.Y - bound.Centre.Y, p.Z - bound.Centre.Z);
      EXPECT_LE(Vector3f::Length(d), bound.Radius + 1e-5f);
    }
    EXPECT_GE(bound.Radius, 3.0f);  // the two ends lie 6 apart
  }
}

TEST(Polyline, DrawsThroughItsRendererOperation) {
  Pointer<Polyline> line = MakeLine({{0, 0, 0}, {1, 0, 0}}, false, 2);
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  line->Draw(*renderer);
  EXPECT_EQ(renderer->Operations(), (std::vector<std::string>{"DrawPolyline"}));
  // The single DrawPolyline call must carry the line object itself as its argument.
  EXPECT_EQ(renderer->ArgumentsOf("DrawPolyline"), (std::vector<const void*>{line.Get()}));
}

TEST(PolylineText, ShowsTheClosedFlag) {
  Pointer<Polyline> line = MakeLine({{0, 0, 0}, {1, 0, 0}}, true, 2);
  std::unique_ptr<zel::TextTree> tree = line->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 2);
  EXPECT_EQ(std::string(tree->GetString(1)), "closed = true");
  EXPECT_EQ(tree->GetChildCount(), 1);
}

TEST(PolypointStream, RecordLoadsWithIdentityIndices) {
  StreamBuilder b;
  b.TopLevel();
  GeometryIds ids;
  ids.vertices = 2;
  zel_test::GeometryRecord(b, "ZelPolypoint", 1, 5, ids);
  // A Polypoint record is the Geometry part followed only by the active quantity, four bytes,
  // hence the +4 in the disk-size check below.
  b.Int32(3);
  zel_test::Vector3fRecord(b, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* points = static_cast<Polypoint*>(Object::CastTo(stream.GetTopLevel(0), Polypoint::TYPE));
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->GetActiveQuantity(), 3);
  // Indices come back as a plain vector here, built as 0..4 on load like the Polyline's.
  EXPECT_EQ(points->GetIndices(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(points->GetDiskSize(), points->Geometry::GetDiskSize() + 4);
  std::unique_ptr<zel::TextTree> tree = points->BuildTextTree(true);
  EXPECT_EQ(std::string(tree->GetString(1)), "active =  3");
  zel_test::ExpectRoundTrip({points});

  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  points->Draw(*renderer);
  EXPECT_EQ(renderer->Operations(), (std::vector<std::string>{"DrawPolypoint"}));
}

// A negative active quantity loads as zero, and with a vertex quantity of 0 and no vertex
// reference the identity indices are empty.
TEST(PolypointStream, NegativeActiveQuantityLoadsAsZero) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::GeometryRecord(b, "ZelPolypoint", 1, 0, GeometryIds());
  b.Int32(-4);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* points = static_cast<Polypoint*>(Object::CastTo(stream.GetTopLevel(0), Polypoint::TYPE));
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->GetActiveQuantity(), 0);
  EXPECT_TRUE(points->GetIndices().empty());
}

}  // namespace
