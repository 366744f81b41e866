// The effects that build quads at every distinct vertex position take them from the document's
// one count of memory before they make them: past it an effect has no entries and draws
// nothing, says so once on the debug output, and what the others hold goes back when they go.
// The count is made small by holding all of it but a few hundred kilobytes, as a document's
// pictures would hold it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_spikes.h"
#include "engine/effects/unique_positions.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/document_memory.h"
#include "tests/scene/effect_memory_refusal.h"

using namespace zel;

namespace {

constexpr float kVertexMemoryIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// 1,000 distinct positions, the first 500 twice (1,500 vertices), with normals; shared by every
// mesh made from it, as meshes share one stored grid.
Pointer<SmartVector3fDataContainer> VertexMemoryPositions() {
  Pointer<SmartVector3fDataContainer> positions = new SmartVector3fDataContainer(1500);
  for (int32_t i = 0; i < 1500; ++i) {
    *positions->At(i) = {static_cast<float>(i % 1000), 1.0f, 2.0f};
  }
  return positions;
}

Pointer<TriMesh> VertexMemoryMesh(SmartVector3fDataContainer* positions) {
  auto* normals = new SmartVector3fDataContainer(1500);
  for (int32_t i = 0; i < 1500; ++i) *normals->At(i) = {0.0f, 1.0f, 0.0f};
  return new TriMesh(1500, positions, normals, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr);
}

// One kind of effect: what an entry of it holds (its first vertex, for spikes its averaged
// normal, and its quads' vertices of 32 bytes), the vertices a fill writes an entry, and a fill.
struct VertexEffectKind {
  const char* name;
  int64_t entry_bytes;
  size_t vertices;
  // Makes an effect on the mesh and fills it twice, as two frames draw it; the quad vertices
  // it holds, and its memory.
  Pointer<EffectState> (*make)(TriMesh& mesh, size_t& vertices, int64_t& held);
};

Pointer<EffectState> FilledSpikes(TriMesh& mesh, size_t& vertices, int64_t& held) {
  Pointer<EffectSpikes> effect = new EffectSpikes();
  effect->SetTarget(&mesh);
  EXPECT_TRUE(effect->Fill());
  EXPECT_TRUE(effect->Fill());
  EXPECT_TRUE(effect->IsBuilt());
  vertices = effect->GetQuads().size();
  held = effect->GetHeldBytes();
  return effect.Get();
}

Pointer<EffectState> FilledBillboard(TriMesh& mesh, size_t& vertices, int64_t& held) {
  Pointer<EffectBillboard> effect = new EffectBillboard();
  effect->SetTarget(&mesh);
  EXPECT_TRUE(effect->Fill(kVertexMemoryIdentity));
  EXPECT_TRUE(effect->Fill(kVertexMemoryIdentity));
  EXPECT_TRUE(effect->IsBuilt());
  vertices = effect->GetQuads().size();
  held = effect->GetHeldBytes();
  return effect.Get();
}

const VertexEffectKind kVertexEffectKinds[] = {
    {"spikes", 4 + 12 + 12 * 32, 12, &FilledSpikes},
    {"billboard", 4 + 4 * 32, 4, &FilledBillboard},
};

TEST(VertexEffectMemory, EffectsOnASharedGridPastTheCountHaveNoQuadsAndGiveBackWhatTheyHeld) {
  Pointer<SmartVector3fDataContainer> positions = VertexMemoryPositions();
  for (const VertexEffectKind& kind : kVertexEffectKinds) {
    SCOPED_TRACE(kind.name);
    // Room for three effects' entries, and for the grouping of the next one's 1,500 vertices
    // (80 bytes each), but not for its entries beside the grouping's two lists (10,000 bytes).
    const int64_t effect_bytes = 1000 * kind.entry_bytes;
    const int64_t left = 3 * effect_bytes + 1500 * 80;
    const int64_t before = DocumentMemoryC::get_used();
    {
      DocumentMemoryC::HoldC others;
      ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - left));
      const int64_t refusals = EffectMemory::RefusalCount();
      std::vector<Pointer<TriMesh>> meshes;
      std::vector<Pointer<EffectState>> effects;
      std::vector<size_t> quads;
      for (int i = 0; i < 8; ++i) {
        meshes.push_back(VertexMemoryMesh(positions.Get()));
        size_t vertices = 0;
        int64_t held = 0;
        effects.push_back(kind.make(*meshes.back(), vertices, held));
        quads.push_back(vertices);
        EXPECT_EQ(held, i < 3 ? effect_bytes : 0) << i;
      }
      EXPECT_EQ(quads, (std::vector<size_t>{1000 * kind.vertices, 1000 * kind.vertices,
                                            1000 * kind.vertices, 0, 0, 0, 0, 0}));
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, 3 * effect_bytes);
      // Each of the five asked once: a refused effect does not ask again at its next fill.
      EXPECT_EQ(EffectMemory::RefusalCount(), refusals + 5);
      // An effect that goes gives its memory back, and the next one fits.
      size_t again = 0;
      int64_t held = 0;
      effects[1] = nullptr;
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, 2 * effect_bytes);
      effects.push_back(kind.make(*meshes[1], again, held));
      EXPECT_EQ(again, 1000 * kind.vertices);
      EXPECT_EQ(held, effect_bytes);
      effects.clear();
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
    EXPECT_EQ(DocumentMemoryC::get_used(), before);
  }
}

TEST(VertexEffectMemory, WithoutRoomForTheGroupingOfItsVerticesAnEffectTakesNothing) {
  // 1,500 vertices group in 120,000 bytes: with a byte less left the grouping is not made.
  Pointer<SmartVector3fDataContainer> positions = VertexMemoryPositions();
  Pointer<TriMesh> mesh = VertexMemoryMesh(positions.Get());
  const int64_t before = DocumentMemoryC::get_used();
  DocumentMemoryC::HoldC others;
  ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - (1500 * 80 - 1)));
  const UniquePositions unique = UniquePositions::Of(positions->Elements().data(), 1500);
  EXPECT_FALSE(unique.Fits);
  EXPECT_TRUE(unique.First.empty());
  EXPECT_TRUE(unique.EntryOf.empty());
  for (const VertexEffectKind& kind : kVertexEffectKinds) {
    SCOPED_TRACE(kind.name);
    size_t vertices = 1;
    int64_t held = 1;
    Pointer<EffectState> effect = kind.make(*mesh, vertices, held);
    EXPECT_EQ(vertices, 0u);
    EXPECT_EQ(held, 0);
  }
  EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
}

TEST(VertexEffectMemory, AnEffectNeedsRoomBesideWhatTheGroupingKeepsNotWhatItWorkedIn) {
  // The grouping of the 1,500 vertices works in 120,000 bytes, then keeps its two lists: 1,000
  // first vertices and 1,500 entries of 4 bytes, 10,000. The entries need room beside those
  // lists only, and either kind's entries with the lists pass what the grouping worked in.
  Pointer<SmartVector3fDataContainer> positions = VertexMemoryPositions();
  for (const VertexEffectKind& kind : kVertexEffectKinds) {
    SCOPED_TRACE(kind.name);
    const int64_t effect_bytes = 1000 * kind.entry_bytes;
    ASSERT_GE(effect_bytes + 10000, 1500 * 80);
    for (const int64_t left : {effect_bytes + 10000 - 1, effect_bytes + 10000}) {
      SCOPED_TRACE(left);
      const bool fits = left == effect_bytes + 10000;
      Pointer<TriMesh> mesh = VertexMemoryMesh(positions.Get());
      const int64_t before = DocumentMemoryC::get_used();
      DocumentMemoryC::HoldC others;
      ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - left));
      size_t vertices = 0;
      int64_t held = 0;
      Pointer<EffectState> effect = kind.make(*mesh, vertices, held);
      EXPECT_EQ(vertices, fits ? 1000 * kind.vertices : 0u);
      EXPECT_EQ(held, fits ? effect_bytes : 0);
      effect = nullptr;
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
  }
}

TEST(VertexEffectMemory, TheFirstEffectWithoutRoomSaysSoOnce) {
  zel_test::ExpectEffectMemorySaysSoOnce([] {
    Pointer<SmartVector3fDataContainer> positions = VertexMemoryPositions();
    DocumentMemoryC::HoldC others;
    others.take(DocumentMemoryC::get_left() - 1000);
    std::vector<Pointer<TriMesh>> meshes;
    std::vector<Pointer<EffectState>> effects;
    for (int i = 0; i < 3; ++i) {
      for (const VertexEffectKind& kind : kVertexEffectKinds) {
        meshes.push_back(VertexMemoryMesh(positions.Get()));
        size_t vertices = 0;
        int64_t held = 0;
        effects.push_back(kind.make(*meshes.back(), vertices, held));
      }
    }
    return EffectMemory::RefusalCount() == 6;
  });
}

}  // namespace
