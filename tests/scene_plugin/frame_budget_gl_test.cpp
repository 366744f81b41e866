// What one frame of playback draws, in all its 3D layers and the scenes nested in its layers,
// counted against one effect budget; and the triangles drawn through effect nodes, which each
// draw their object once a pass and so multiply it down a chain, counted against it too.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "tests/scene_plugin/budget_probe_fixture.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

using namespace ulk_player_fixture;
using budget_probe::Deltas;
using budget_probe::UsedPrimitives;

namespace {

constexpr int kSquareSlot = 1;
constexpr int kMeshSlot = 2;
constexpr int kChainSlot = 3;

class FrameBudgetGlTest : public PlayerLayerTest {
 protected:
  // Opens the document and attaches a recorder after the effects of the loaded mesh in `slot`.
  void OpenRecording(const Bytes& document, int slot) {
    open(document);
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    zel::Pointer<zel::Spatial> mesh = importer()->GetRoot()->GetChild(slot);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->AttachEffectState(new UsedPrimitives(m_used)));
  }
  // One frame as the player draws it: every layer, last to first.
  void DrawPlayerFrame(int tick) {
    m_used.clear();
    m_player.draw_frame(*m_device, tick, m_time);
  }

  std::vector<int64_t> m_used;
};

// The square scene, its square carrying a texture displacement at its cell cap: 128 x 128
// boxes of 5 faces, 81,920 faces of 8 primitives (655,360), most of a frame's 1,048,576.
zel::Node* DisplacementScene() {
  zel::Node* root = square_scene(SceneSetup{});
  auto* field = new zel::EffectTexDisplacement();
  field->CellsX = field->CellsY = zel::EffectTexDisplacement::MAX_CELLS;
  field->FieldSizeX = field->FieldSizeY = 2.0f;
  field->HeightOffset = 0.1f;
  root->GetChild(kSquareSlot)->AttachEffectState(field);
  return root;
}

// What a player frame's own clear of the window takes first (160 x 120 = 19,200 pixels), and
// a Scene Effect's Clear Layout fill of the nested scene over the window as much.
constexpr int64_t kClear = 150;
// A layer at its cap whole; after it the next draws the boxes of five faces (40) that fit in
// what is left of the frame past the clears, and those after it nothing; the frame after starts
// afresh.
constexpr int64_t kWhole = 81920 * FillWeigherC::FACE_WEIGHT;
constexpr int64_t kBox = 5 * FillWeigherC::FACE_WEIGHT;
constexpr int64_t Filled(int64_t clears) {
  return clears + kWhole +
         (FrameBudgetC::FRAME_PRIMITIVES - clears - kWhole) / kBox * kBox;
}

TEST_F(FrameBudgetGlTest, TheLayersOfAFrameShareOneBudget) {
  OpenRecording(shared_scene_document(zel::Pointer<zel::Node>(DisplacementScene()).Get(), 3, 0,
                                      kBackground, 4096),
                kSquareSlot);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    DrawPlayerFrame(frame * 1024);
    EXPECT_EQ(m_used, (std::vector<int64_t>{kClear + kWhole, Filled(kClear), Filled(kClear)}));
  }
}

TEST_F(FrameBudgetGlTest, ALayerOfANestedSceneSharesTheFramesBudget) {
  // Drawn first: the Scene Effect's nested scene with its layer; then the direct layer.
  OpenRecording(shared_scene_document(zel::Pointer<zel::Node>(DisplacementScene()).Get(), 1, 1,
                                      kBackground, 4096),
                kSquareSlot);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    DrawPlayerFrame(frame * 1024);
    EXPECT_EQ(m_used, (std::vector<int64_t>{2 * kClear + kWhole, Filled(2 * kClear)}));
  }
}

TEST_F(FrameBudgetGlTest, ALayerDrawnOutsidePlaybackHasAFrameOfItsOwn) {
  OpenRecording(shared_scene_document(zel::Pointer<zel::Node>(DisplacementScene()).Get(), 3, 0,
                                      kBackground, 4096),
                kSquareSlot);
  // A frame of playback first, which uses up the budget: once it has ended, it leaves nothing
  // behind for what is drawn outside playback.
  DrawPlayerFrame(0);
  ASSERT_EQ(m_used, (std::vector<int64_t>{kClear + kWhole, Filled(kClear), Filled(kClear)}));
  EXPECT_FALSE(FrameBudgetC::in_frame());
  for (int frame = 0; frame < 2; ++frame) {
    m_used.clear();
    draw(frame * 1024);
    EXPECT_EQ(m_used, std::vector<int64_t>{kWhole});
  }
}

// `count` triangles of vertex colours, drawn by a model effect; each covers the whole view of
// the square scene's camera, at depths from 0 to 1 toward it.
zel::TriMesh* FillingMesh(int32_t count) {
  auto* vertices = new zel::SmartVector3fDataContainer(3 * count);
  auto* colors = new zel::SmartColorRGBDataContainer(3 * count);
  auto* indices = new zel::SmartIntDataContainer(3 * count);
  for (int32_t t = 0; t < count; ++t) {
    const float z = static_cast<float>(t) / static_cast<float>(count);
    vertices->Set(3 * t, zel::Vector3f(-30.0f, -30.0f, z));
    vertices->Set(3 * t + 1, zel::Vector3f(30.0f, -30.0f, z));
    vertices->Set(3 * t + 2, zel::Vector3f(0.0f, 40.0f, z));
    for (int32_t k = 0; k < 3; ++k) {
      colors->Set(3 * t + k, zel::ColorRGB(0.0f, 1.0f, 0.0f));
      indices->Set(3 * t + k, 3 * t + k);
    }
  }
  auto* mesh = new zel::TriMesh(3 * count, vertices, nullptr, colors, nullptr, count, indices,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName("filling");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// The square scene with the filling mesh in its own slot, glossed by a chain of gloss nodes
// each glossing the next when `nodes` is not 0 (each draws its object twice: the mesh 2^nodes
// times).
zel::Node* GlossedScene(int32_t triangles, int32_t nodes) {
  zel::Node* root = square_scene(SceneSetup{});
  zel::TriMesh* mesh = FillingMesh(triangles);
  root->SetChild(kMeshSlot, mesh);
  if (nodes == 0) return root;
  std::vector<zel::GlossMap*> chain;
  for (int32_t i = 0; i < nodes; ++i) chain.push_back(new zel::GlossMap());
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->SetObject(chain[i + 1]);
  chain.back()->SetObject(mesh);
  root->SetChild(kChainSlot, chain.front());
  return root;
}

// The layer is the whole 160 x 120 window: a view-filling triangle covers its 19,200 pixels and
// weighs 19,200 / 128 = 150, more than a face's 8.
constexpr int64_t kTriangle = 150;

struct GlossRow {
  const char* name;
  int32_t triangles;
  int32_t nodes;
  int64_t draws;
  // What the first and the second draw of the mesh take, and each draw after them.
  int64_t first;
  int64_t second;
  int64_t rest;
};

const GlossRow kGlossRows[] = {
    // 256 draws of 16 triangles, 614,400 primitives in all: everything fits.
    {"eight nodes over 16 triangles", 16, 8, 256, 16 * kTriangle, 16 * kTriangle,
     16 * kTriangle},
    // 4,000 triangles (600,000) whole, then 2,990 of them (448,500) leave 76 of the frame.
    {"eight nodes over 4,000 triangles", 4000, 8, 256, 4000 * kTriangle, 2990 * kTriangle, 0},
    // Stored geometry drawn once is not counted.
    {"4,000 triangles drawn plainly", 4000, 0, 1, 0, 0, 0},
};

TEST_F(FrameBudgetGlTest, TrianglesDrawnThroughEffectNodesCountByTheirSizeOnScreen) {
  for (const GlossRow& row : kGlossRows) {
    SCOPED_TRACE(row.name);
    close();
    m_used.clear();
    OpenRecording(square_document(zel::Pointer<zel::Node>(GlossedScene(row.triangles, row.nodes))
                                      .Get(),
                                  LayerSetup{}, kBackground, 4096),
                  kMeshSlot);
    draw(0);
    const std::vector<int64_t> deltas = Deltas(m_used);
    ASSERT_EQ(static_cast<int64_t>(deltas.size()), row.draws);
    EXPECT_EQ(deltas[0], row.first);
    if (row.draws < 2) continue;
    EXPECT_EQ(deltas[1], row.second);
    for (size_t i = 2; i < deltas.size(); ++i) ASSERT_EQ(deltas[i], row.rest) << i;
    EXPECT_LE(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES),
              FrameBudgetC::FRAME_PRIMITIVES);
  }
}

}  // namespace

namespace {

struct RepeatRow {
  const char* name;
  int direct;
  int nested;
  std::vector<int64_t> taken;  // by each draw of the mesh, in drawing order
};

}  // namespace

TEST_F(FrameBudgetGlTest, AMeshDrawnAgainInAFrameCountsFromItsSecondDraw) {
  // 4,000 view-filling triangles: the first draw of the frame is stored geometry and takes
  // nothing (the first delta is the frame's clear, and the Clear Layout fill of a nested
  // scene); the next takes 4,000 x 150 (600,000), the one after that the 2,989 that fit in the
  // 448,426 left, and any further one nothing.
  const RepeatRow rows[] = {
      {"four layers", 4, 0, {kClear, 4000 * kTriangle, 2989 * kTriangle, 0}},
      {"a nested scene, then a layer", 1, 1, {2 * kClear, 4000 * kTriangle}},
      {"one layer", 1, 0, {kClear}},
  };
  for (const RepeatRow& row : rows) {
    SCOPED_TRACE(row.name);
    close();
    OpenRecording(shared_scene_document(zel::Pointer<zel::Node>(GlossedScene(4000, 0)).Get(),
                                        row.direct, row.nested, kBackground, 4096),
                  kMeshSlot);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      DrawPlayerFrame(frame * 1024);
      EXPECT_EQ(Deltas(m_used), row.taken);
    }
  }
}

namespace {

// `meshes` meshes under a node of their own in the mesh slot, each with vertices of its own
// and a model effect, all linking one index container: the filling mesh's 4,000 view-filling
// triangles.
zel::Node* SharingScene(int32_t meshes) {
  zel::Node* root = square_scene(SceneSetup{});
  auto* group = new zel::Node();
  zel::SmartIntDataContainer* shared = nullptr;
  for (int32_t m = 0; m < meshes; ++m) {
    zel::TriMesh* mesh = FillingMesh(4000);
    if (shared == nullptr) shared = mesh->GetIndexContainer();
    mesh->SetIndexContainer(shared);
    group->SetChild(m, mesh);
  }
  root->SetChild(kMeshSlot, group);
  return root;
}

}  // namespace

TEST_F(FrameBudgetGlTest, MeshesSharingTheirTrianglesCountThemFromTheirSecondDraw) {
  // The stored triangles are drawn whole once a frame, through whichever mesh draws them
  // first (after the frame's clear); every mesh after it counts them: 600,000, then the 2,989
  // that fit, then none.
  open(square_document(zel::Pointer<zel::Node>(SharingScene(4)).Get(), LayerSetup{},
                       kBackground, 4096));
  ASSERT_NE(importer(), nullptr);
  ASSERT_TRUE(importer()->GetRoot());
  auto* group = dynamic_cast<zel::Node*>(importer()->GetRoot()->GetChild(kMeshSlot).Get());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetQuantity(), 4);
  const zel::SmartIntDataContainer* shared = nullptr;
  for (int32_t m = 0; m < 4; ++m) {
    auto* mesh = dynamic_cast<zel::TriMesh*>(group->GetChild(m).Get());
    ASSERT_NE(mesh, nullptr);
    // The scene stream keeps the one container the meshes share.
    if (shared == nullptr) shared = mesh->GetIndexContainer();
    ASSERT_EQ(mesh->GetIndexContainer(), shared);
    ASSERT_TRUE(mesh->AttachEffectState(new UsedPrimitives(m_used)));
  }
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    DrawPlayerFrame(frame * 1024);
    EXPECT_EQ(Deltas(m_used),
              (std::vector<int64_t>{kClear, 4000 * kTriangle, 2989 * kTriangle, 0}));
  }
}
