#pragma once

// A drawable stand-in keyed "ZelTestLeaf" (the geometry classes come later): it resolves the
// render-state stack into its own array, draws by applying those states and logging itself,
// picks and bounds by a model sphere, and stores the sphere after its Spatial part.

#include <memory>
#include <vector>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/render_state.h"
#include "engine/scene/renderer.h"
#include "engine/scene/spatial.h"

namespace zel_test {

class TestLeaf : public zel::Spatial {
 public:
  static const zel::TypeRecord TYPE;
  static int live_count;
  // Every Draw of every leaf, in order.
  static std::vector<TestLeaf*> draw_log;

  TestLeaf() { ++live_count; }

  const zel::TypeRecord& GetTypeRecord() const override { return TYPE; }
  void Load(zel::SceneStream& stream, zel::LinkRecord& record) override;
  void Save(zel::SceneStream& stream) override;
  int32_t GetDiskSize() const override;

  // Logs itself, applies its resolved states and, when asked to, spoils the camera's plane mask
  // (DrawIfVisible must put it back).
  void Draw(zel::Renderer& renderer) override;
  // Model sphere through the world transform (centre) and the largest axis scale (radius).
  void UpdateWorldBound() override;
  void UpdateRenderState(zel::RenderStateStack& stack) override;
  void UpdateWorldState(float time) override {
    ++world_updates;
    Spatial::UpdateWorldState(time);
  }
  // One hit at t = 1 whenever the ray meets the world bound.
  void Pick(const zel::Vector3f& origin, const zel::Vector3f& direction,
            std::vector<std::unique_ptr<zel::PickHit>>& hits) override;

  template <class Fields>
  void StreamFields(Fields& f) {
    f.Value(model_bound);
  }

  static bool RegisterStreamFactory();

  zel::Sphere model_bound{zel::Vector3f(0, 0, 0), 1.0f};
  zel::Renderer::StateArray resolved;
  int32_t spoil_plane_mask = 0;  // 0: leave the camera alone
  int world_updates = 0;

 protected:
  ~TestLeaf() override { --live_count; }
};

// A node that attaches render states in code (scenes in tests are built without streams).
template <class Base>
class StatesNode : public Base {
 public:
  void Attach(zel::RenderState* state) { this->RenderStateEntries().push_back(state); }

 protected:
  ~StatesNode() override = default;
};

inline void ClearDrawLog() { TestLeaf::draw_log.clear(); }

}  // namespace zel_test
