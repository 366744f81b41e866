// A scene whose track controllers move a node, played from a document as the player gets it:
// the document was made by importing the scene file and pointing the player effect at it, so
// the runtime parameters the controllers read come from the document's exposed parameters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/animation/float_vant_controller.h"
#include "engine/animation/ivector3_vant_controller.h"
#include "engine/animation/quaternion_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/exposed_param_group.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "engine/scene/spatial.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/graphics_device.h"
#include "runtime/layer.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

using gl_test::Pixel;
using gl_test::read_back;

const Pixel RED{255, 0, 0};
const Pixel BLUE{0, 0, 255};

constexpr int kLength = 100000;
// 120 beats per minute with beat division 4: the scene's ticks per second.
constexpr int kTicksPerSecond = 2048;
// One scene unit at the square's distance, in pixels (90 degrees across kWidth pixels).
constexpr int kPixelsPerUnit = kWidth / 2 / static_cast<int>(kCameraDistance);

// A float track from (0 s, 0) to (1 s, end); times on the host's key grid.
std::unique_ptr<zel::RawKeyList> ramp(float end) {
  auto keys = std::make_unique<zel::RawKeyList>();
  keys->Add().Time = 0.0f;
  zel::RawKey& last = keys->Add();
  last.Time = 1.0f;
  last.Values[0] = end;
  return keys;
}

// The square of the scene moves 2 units along x in its first second, by a position compound
// whose x component has a track (the way scenes store positions). The compound refers to its
// component without a count, so `component` holds it.
zel::Node* moving_square_scene(zel::Pointer<zel::FloatVantController>& component) {
  SceneSetup setup;
  setup.model_effect = true;
  zel::Node* root = square_scene(setup);
  zel::Pointer<zel::Spatial> square = root->GetChild(1);
  auto* position = new zel::IVector3VantController();
  position->SetName("square position");
  position->SetHostLinked(true);
  position->SetParamId(1025);
  auto* x = new zel::FloatVantController();
  x->SetName("square position X");
  x->SetHostLinked(true);
  x->SetExposed(true);
  x->SetParamId(zel::CompoundVantController::KEY_X);
  x->SetRawKeys(ramp(2.0f));
  x->SetObject(position);
  component = x;
  position->SetReferences({x, nullptr, nullptr});
  position->SetObject(square.Get());
  square->SetControllers(position);
  return root;
}

class AnimatedSceneDraw : public PlayerLayerTest {};

TEST_F(AnimatedSceneDraw, StoredExposedParametersMoveTheNode) {
  zel::Pointer<zel::FloatVantController> component;
  zel::Pointer<zel::Node> root = moving_square_scene(component);
  const std::string path =
      ulk_fixture::write_temp_file("moving_square.ulk", ulk_fixture::scene_file(root.Get()));
  open(imported_document(path.c_str(), LayerSetup{}, kBackground, kLength));
  // The document brought the component's parameter, in the group of the node it moves.
  zel::ExposedParamContainer* exposed = effect()->GetExposedParams();
  ASSERT_NE(exposed, nullptr);
  ASSERT_EQ(exposed->GetGroupCount(), 1);
  EXPECT_STREQ(exposed->GetGroup(0)->get_name(), "square");

  const int cx = kWidth / 2;
  const int cy = kHeight / 2;
  const int moved = cx + 2 * kPixelsPerUnit;
  draw(0);
  EXPECT_EQ(read_back(cx, cy), RED);
  EXPECT_EQ(read_back(moved, cy), BLUE);
  // Halfway: one unit over.
  draw(kTicksPerSecond / 2);
  EXPECT_EQ(read_back(cx + kPixelsPerUnit, cy), RED);
  EXPECT_EQ(read_back(cx - kPixelsPerUnit + 2, cy), BLUE);
  draw(kTicksPerSecond);
  EXPECT_EQ(read_back(cx - 2, cy), BLUE);
  EXPECT_EQ(read_back(moved, cy), RED);
  EXPECT_EQ(read_back(moved, cy + kPixelsPerUnit / 2), RED);
}

}  // namespace
