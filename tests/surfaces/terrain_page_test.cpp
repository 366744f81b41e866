// A terrain page's quadtree, heights and stream form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/surfaces/terrain_page.h"
#include "runtime/document_memory.h"

using namespace zel;

namespace {

// Every sample has one height. The origin is (10, 20), elevations run from -1 to 3 and the spacing
// is 2, so a page of size 3 covers [10, 14) by [20, 24).
Pointer<TerrainPage> MakePage(uint16_t size, uint16_t height = 0) {
  std::vector<uint16_t> heights(static_cast<size_t>(size) * size, height);
  return new TerrainPage(size, heights, Vector2f(10.0f, 20.0f), -1.0f, 3.0f, 2.0f);
}

TEST(TerrainPageTest, BlockCountsAndQueueCapacityFollowTheSize) {
  const struct {
    uint16_t size;
    uint16_t blocks;
    uint16_t capacity;
  } cases[] = {{3, 1, 1}, {5, 5, 4}, {17, 85, 64}, {129, 5461, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Pointer<TerrainPage> page = MakePage(c.size);
    EXPECT_EQ(page->GetBlockCount(), c.blocks);
    EXPECT_EQ(page->GetQueueCapacity(), c.capacity);
    EXPECT_EQ(page->GetQueued(), 1);
    EXPECT_TRUE(page->NeedsRebuild());
  }
}

TEST(TerrainPageTest, UnsupportedSizesMakeAnEmptyPage) {
  // Sizes that are not 2^k + 1 are rejected, and so is 257, which is 2^8 + 1 but larger than 129.
  // The empty page answers every query harmlessly.
  for (uint16_t size : {0, 1, 2, 4, 6, 131, 257}) {
    SCOPED_TRACE(size);
    Pointer<TerrainPage> page = MakePage(size);
    EXPECT_EQ(page->GetSize(), 0);
    EXPECT_EQ(page->GetBlockCount(), 0);
    EXPECT_EQ(page->GetHeight(10.0f, 20.0f), TerrainPage::OUTSIDE);
    page->ResetBlocks();
    page->Rebuild();
    EXPECT_EQ(page->GetTriangleQuantity(), 0);
  }
}

TEST(TerrainPageTest, APageWithoutRoomForWhatItBuildsIsEmpty) {
  // A 129 x 129 page builds a 2-byte index and a 24-byte vertex record for each of its 16,641
  // samples, 5,461 blocks of 60 bytes and a queue of 4,096 entries of 2: 768,518 bytes.
  constexpr int64_t kBuilt = 16641 * 26 + 5461 * 60 + 4096 * 2;
  const int64_t before = DocumentMemoryC::get_used();
  // With one byte short the page must take nothing, and with exactly enough it must take all of
  // it.
  for (const int64_t left : {kBuilt - 1, kBuilt}) {
    SCOPED_TRACE(left);
    DocumentMemoryC::HoldC others;
    // others holds all of the remaining document memory except left bytes.
    ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - left));
    Pointer<TerrainPage> page = MakePage(129, 1000);
    const bool fits = left == kBuilt;
    EXPECT_EQ(page->GetSize(), fits ? 129 : 0);
    EXPECT_EQ(page->GetBlockCount(), fits ? 5461 : 0);
    EXPECT_EQ(page->GetHeight(11.0f, 21.0f) == TerrainPage::OUTSIDE, !fits);
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, fits ? kBuilt : 0);
    page = nullptr;
    // Releasing the page returns every byte it took.
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
  }
}

TEST(TerrainPageTest, HeightsAtSamplePointsAndOutside) {
  // A height h gives -1 + h × 4 / 65535 metres. Sample (column, row) sits at (10 + 2 × column, 20
  // + 2 × row), stored at index row × 3 + column.
  std::vector<uint16_t> heights = {0, 65535, 0, 0, 32768, 0, 65535, 0, 0};
  Pointer<TerrainPage> page = new TerrainPage(3, heights, Vector2f(10.0f, 20.0f), -1.0f, 3.0f, 2.0f);
  EXPECT_FLOAT_EQ(page->GetHeight(10.0f, 20.0f), -1.0f);
  // Column 1, row 0 holds 65535, so the height is the maximum, 3.
  EXPECT_NEAR(page->GetHeight(12.0f, 20.0f), 3.0f, 1e-4f);
  // Column 0, row 2 also holds 65535. A y just below the far edge still counts as inside.
  EXPECT_NEAR(page->GetHeight(10.0f, 24.0f - 1e-4f), 3.0f, 1e-3f);
  EXPECT_NEAR(page->GetHeight(12.0f, 22.0f), -1.0f + 32768.0f * 4.0f / 65535.0f, 1e-4f);
  // The far edges x = 14 and y = 24 lie outside, as does any point before the origin.
  EXPECT_EQ(page->GetHeight(14.0f, 20.0f), TerrainPage::OUTSIDE);
  EXPECT_EQ(page->GetHeight(9.9f, 21.0f), TerrainPage::OUTSIDE);
  EXPECT_EQ(page->GetHeight(11.0f, 24.0f), TerrainPage::OUTSIDE);
}

TEST(TerrainPageTest, RebuildWithoutSimplificationEmitsNothing) {
  Pointer<TerrainPage> page = MakePage(3);
  page->Rebuild();
  EXPECT_EQ(page->GetTriangleQuantity(), 0);
  EXPECT_EQ(page->GetVertexQuantity(), 0);
}

std::vector<uint8_t> SavePage(Object* object) {
  SceneStream stream;
  stream.AddTopLevel(object);
  std::vector<uint8_t> block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

TEST(TerrainPageTest, RoundTripKeepsTheFieldsAndTheFullGridCounts) {
  std::vector<uint16_t> heights(25);
  // The heights run from 0 to 24000, all within uint16.
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<uint16_t>(i * 1000);
  Pointer<TerrainPage> page = new TerrainPage(5, heights, Vector2f(1.5f, -2.0f), 0.0f, 8.0f, 0.5f);
  page->Rebuild();  // no triangles now, but the stored mesh part records the full grid
  SceneStream sizer;
  sizer.AddTopLevel(page.Get());
  const int32_t disk_size = sizer.GetDiskSize();
  const std::vector<uint8_t> block = SavePage(page.Get());
  EXPECT_EQ(static_cast<int32_t>(block.size()), disk_size + SceneStream::TOP_LEVEL_MARK_SIZE);
  EXPECT_EQ(page->GetTriangleQuantity(), 0);

  SceneStream loaded;
  ASSERT_TRUE(loaded.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data()));
  auto* copy = static_cast<TerrainPage*>(Object::CastTo(loaded.GetTopLevel(0), TerrainPage::TYPE));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSize(), 5);
  EXPECT_EQ(copy->GetHeights(), heights);
  EXPECT_EQ(copy->GetOrigin(), Vector2f(1.5f, -2.0f));
  EXPECT_EQ(copy->GetMaxElevation(), 8.0f);
  EXPECT_EQ(copy->GetSpacing(), 0.5f);
  // The loaded mesh part has the full grid: 16 cells × 2 = 32 triangles and 25 vertices, though
  // the saved page had none built.
  EXPECT_EQ(copy->GetTriangleQuantity(), 32);
  EXPECT_EQ(copy->GetVertexQuantity(), 25);
  EXPECT_EQ(SavePage(copy), block);
}

TEST(TerrainPageTest, StoredSizeOutsideTheSupportedOnesFailsTheLoad) {
  Pointer<TerrainPage> page = MakePage(3);
  std::vector<uint8_t> block = SavePage(page.Get());
  // The page's record starts at its key's length; its size field comes right after the mesh
  // part, 40 bytes before the record's end (size, nine heights, origin, elevations, spacing).
  const std::string key = "ZelTerrainPage";
  const auto found = std::search(block.begin(), block.end(), key.begin(), key.end());
  ASSERT_NE(found, block.end());
  const size_t record_at = static_cast<size_t>(found - block.begin()) - 4;
  // The 40 bytes are: 2 for the size, 18 for the nine heights, 8 for the origin, 8 for the two
  // elevations and 4 for the spacing. Its first byte holds the 3.
  const size_t size_at = record_at + static_cast<size_t>(page->GetDiskSize()) - 40;
  ASSERT_EQ(block[size_at], 3);
  // 4 and 0 are not 2^k + 1, and 200 is too large. Only the first size byte changes, and each
  // value alone must fail the load.
  for (uint8_t size : {4, 0, 200}) {
    std::vector<uint8_t> bad = block;
    bad[size_at] = size;
    SceneStream loaded;
    EXPECT_FALSE(loaded.LoadFromMemory(0, static_cast<int32_t>(bad.size()), bad.data()));
  }
}

}  // namespace
