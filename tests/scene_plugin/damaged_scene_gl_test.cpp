// The show's garden scene with one byte changed, played from its document through the player
// (tests/fixtures/garden-one-byte.dmo): index 103 of the second level-of-detail hill reads
// 9961727 where the hill has 289 vertices. Moving the hill to its target level rewrites that
// index in memory, while OpenGL reads the indices from the buffer object filled when the
// document was initialised; a draw that sent the stored index made OpenGL read far past the
// arrays.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/scene/dlod_node.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/surfaces/clod_mesh.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/whole_file.h"

using namespace ulk_player_fixture;

namespace {

// The hills are 17 x 17 grids.
constexpr int64_t kHillVertices = 289;

// The indices OpenGL reads for the mesh: the buffer object's when there is one.
std::vector<int32_t> indices_read(zel::SmartIntDataContainer& indices) {
  if (indices.GetBufferId() == 0) return std::as_const(indices).Elements();
  std::vector<int32_t> read;
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indices.GetBufferId());
  GLint size = 0;
  glGetBufferParameterivARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
  read.resize(static_cast<size_t>(size) / sizeof(int32_t));
  glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, size, read.data());
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  return read;
}

class DamagedGardenScene : public PlayerLayerTest {};

TEST_F(DamagedGardenScene, PlaysWithEveryIndexOpenGLReadsInsideTheHillsArrays) {
  Bytes document;
  ASSERT_TRUE(
      test_files::read_whole_file(SORVANTE_TEST_FIXTURES "/garden-one-byte.dmo", document));
  ASSERT_EQ(document.size(), 135007u);
  open(document);
  ASSERT_NE(importer(), nullptr);
  ASSERT_TRUE(importer()->GetRoot());
  auto* detail = static_cast<zel::DlodNode*>(importer()->GetRoot()->FindByName("hill detail"));
  ASSERT_NE(detail, nullptr);
  zel::ClodMesh* hills[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    hills[i] = static_cast<zel::ClodMesh*>(
        zel::Object::CastTo(detail->GetChild(i).Get(), zel::ClodMesh::TYPE));
    ASSERT_NE(hills[i], nullptr);
    ASSERT_EQ(hills[i]->GetVertexContainer()->GetQuantity(), kHillVertices);
  }
  zel::SmartIntDataContainer* damaged = hills[1]->GetIndexContainer();
  ASSERT_EQ(*std::as_const(*damaged).At(103), 9961727);
  ASSERT_NE(damaged->GetBufferId(), 0u);

  // Over the camera's flight each hill the distance node shows is checked after its frame.
  bool damaged_hill_drawn = false;
  for (int tick = 0; tick <= 8192; tick += 256) {
    SCOPED_TRACE(tick);
    draw(tick);
    const int32_t shown = detail->GetActiveChild();
    ASSERT_GE(shown, 0);
    ASSERT_LT(shown, 3);
    zel::ClodMesh& hill = *hills[shown];
    damaged_hill_drawn = damaged_hill_drawn || shown == 1;
    const int32_t count = zel::EffectModel::DrawableIndexCount(hill);
    if (count == 0) continue;
    EXPECT_EQ(count, 3 * hill.GetTriangleQuantity());
    const std::vector<int32_t> read = indices_read(*hill.GetIndexContainer());
    ASSERT_GE(read.size(), static_cast<size_t>(count));
    int outside = 0;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t index = read[static_cast<size_t>(k)];
      outside += index >= 0 && index < kHillVertices ? 0 : 1;
    }
    EXPECT_EQ(outside, 0) << "hill " << shown << " at level " << hill.GetCurrentRecord();
  }
  EXPECT_TRUE(damaged_hill_drawn);
}

}  // namespace
