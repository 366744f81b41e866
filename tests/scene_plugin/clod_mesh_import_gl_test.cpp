// A level-of-detail mesh played from a document: its indices go into a buffer object when the
// document is initialised, and the first draw moves the mesh from its stored level to its
// target. Read back, the frame must be the one the same mesh shows when it was built in memory
// at the target level before it was stored.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/surfaces/clod_mesh.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

using namespace ulk_player_fixture;

namespace {

using gl_test::Pixel;
using gl_test::read_back;

constexpr int kLength = 100000;
// Cells of the grid along each side: 512 triangles, 1536 indices (6144 bytes, past the
// 4096-byte threshold of a buffer object).
constexpr int32_t kCells = 16;
constexpr float kHalfSide = 4.0f;

// A level-of-detail mesh stored with the target level it is given.
class TargetedClodMesh : public zel::ClodMesh {
 public:
  using ClodMesh::ClodMesh;
  void SetTarget(int32_t target) { m_target_record = target; }

 protected:
  ~TargetedClodMesh() override = default;
};

// A flat grid over [-kHalfSide, kHalfSide]^2 at z = 0 facing the camera, coloured by corner
// parity, so that every collapse changes what the frame shows, drawn by a model effect.
TargetedClodMesh* grid() {
  constexpr int32_t side = kCells + 1;
  auto* vertices = new zel::SmartVector3fDataContainer(side * side);
  auto* colors = new zel::SmartColorRGBDataContainer(side * side);
  for (int32_t j = 0; j < side; ++j) {
    for (int32_t i = 0; i < side; ++i) {
      const float x = kHalfSide * (2.0f * static_cast<float>(i) / kCells - 1.0f);
      const float y = kHalfSide * (2.0f * static_cast<float>(j) / kCells - 1.0f);
      vertices->Set(j * side + i, zel::Vector3f(x, y, 0.0f));
      colors->Set(j * side + i, zel::ColorRGB(static_cast<float>(i % 2), static_cast<float>(j % 2),
                                              0.5f));
    }
  }
  auto* indices = new zel::SmartIntDataContainer();
  for (int32_t j = 0; j < kCells; ++j) {
    for (int32_t i = 0; i < kCells; ++i) {
      const int32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      indices->Elements().insert(indices->Elements().end(), {a, b, d, a, d, c});
    }
  }
  auto* mesh = new TargetedClodMesh(side * side, vertices, nullptr, colors, nullptr,
                                    2 * kCells * kCells, indices);
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// The fixture's root and camera with the mesh in place of the square.
zel::Node* scene_with(zel::Spatial* mesh) {
  SceneSetup setup;
  zel::Node* root = square_scene(setup);
  root->SetChild(1, mesh);
  return root;
}

class ClodMeshImport : public PlayerLayerTest {
 protected:
  // Plays the document of the scene for one frame; every pixel of it, bottom row first.
  std::vector<Pixel> frame_of(zel::Node* root) {
    zel::Pointer<zel::Node> held = root;
    close();
    open(square_document(root, LayerSetup{}, kBackground, kLength));
    std::vector<Pixel> pixels;
    if (importer() == nullptr || !importer()->GetRoot()) return pixels;
    auto* mesh = static_cast<zel::ClodMesh*>(importer()->GetRoot()->GetChild(1).Get());
    stored_level = mesh->GetCurrentRecord();
    index_buffer = mesh->GetIndexContainer()->GetBufferId();
    draw();
    drawn_level = mesh->GetCurrentRecord();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(read_back(x, y));
    }
    return pixels;
  }

  // How many pixels differ.
  static int differences(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] == b[i] ? 0 : 1;
    return count;
  }

  int32_t stored_level = -1;
  int32_t drawn_level = -1;
  uint32_t index_buffer = 0;
};

TEST_F(ClodMeshImport, ADrawAtAnotherLevelThanStoredShowsWhatTheMeshBuiltAtThatLevelShows) {
  for (const float share : {0.3f, 0.7f, 0.95f}) {
    SCOPED_TRACE(share);
    // Stored at full detail, its target part of the way down.
    TargetedClodMesh* stored_fine = grid();
    const int32_t target = static_cast<int32_t>(share * (stored_fine->GetRecordCount() - 1));
    ASSERT_GT(target, 0);
    stored_fine->SetTarget(target);
    const std::vector<Pixel> imported = frame_of(scene_with(stored_fine));
    ASSERT_FALSE(imported.empty());
    EXPECT_EQ(stored_level, 0);
    EXPECT_EQ(drawn_level, target);
    EXPECT_NE(index_buffer, 0u);

    // Brought to the target in memory before it is stored: its buffer is filled at that level.
    TargetedClodMesh* built = grid();
    built->SetTarget(target);
    built->SelectLevelOfDetail();
    const std::vector<Pixel> reference = frame_of(scene_with(built));
    EXPECT_EQ(stored_level, target);
    EXPECT_NE(index_buffer, 0u);
    EXPECT_EQ(differences(imported, reference), 0);

    // The levels look different, so the comparison tells them apart.
    const std::vector<Pixel> full = frame_of(scene_with(grid()));
    EXPECT_GT(differences(full, reference), 100);
  }
}

}  // namespace
