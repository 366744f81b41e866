/*
 * Implements the TestLeaf declared in the header. A static initializer registers its stream
 * factory under ZelTestLeaf. A single StreamFields template streams the model sphere after the
 * Spatial part and is shared by the reader, the writer and the sizer. Draw appends to the shared
 * draw log.
 */
#include "tests/scene/spatial_leaf.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/camera.h"
#include "engine/scene/pick_hit.h"

namespace zel_test {

using namespace zel;

const TypeRecord TestLeaf::TYPE("TestLeaf", &Spatial::TYPE);
int TestLeaf::live_count = 0;
std::vector<TestLeaf*> TestLeaf::draw_log;

bool TestLeaf::RegisterStreamFactory() {
  FactoryMap::Register("ZelTestLeaf", FactoryEntry{&CreateFromStreamOf<TestLeaf>, &CreateNothing});
  // The return value exists only to give the static bool below an initializer, so registration
  // runs before any test loads a stream.
  return false;
}

namespace {
[[maybe_unused]] const bool g_leaf_registered = TestLeaf::RegisterStreamFactory();
}  // namespace

void TestLeaf::Load(SceneStream& stream, LinkRecord& record) {
  Spatial::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void TestLeaf::Save(SceneStream& stream) {
  Spatial::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t TestLeaf::GetDiskSize() const { return Spatial::GetDiskSize() + FieldSizer::Of(*this); }

void TestLeaf::Draw(Renderer& renderer) {
  draw_log.push_back(this);
  renderer.ApplyRenderStates(resolved);
  if (spoil_plane_mask != 0) {
    if (Pointer<Camera> camera = renderer.GetCamera()) camera->SetPlaneMask(spoil_plane_mask);
  }
}

void TestLeaf::UpdateWorldBound() {
  const Matrix4f& w = GetWorldTransform();
  float largest = 0.0f;
  // The length of each basis column is that axis's scale; for example, a local scale (1, 1, 3)
  // gives 3, and a unit model sphere becomes radius 3.
  for (int c = 0; c < 3; ++c) {
    const float length = std::sqrt(w.m[0][c] * w.m[0][c] + w.m[1][c] * w.m[1][c] +
                                   w.m[2][c] * w.m[2][c]);
    largest = std::max(largest, length);
  }
  SetWorldBound(Sphere(Matrix4f::TransformPoint(w, model_bound.Centre),
                       model_bound.Radius * largest));
}

void TestLeaf::UpdateRenderState(RenderStateStack& stack) {
  // Resolving during the render-state walk stores one state per kind in resolved, which Draw later
  // sends to the renderer.
  RenderState::ResolveStack(stack, resolved);
}

void TestLeaf::Pick(const Vector3f& origin, const Vector3f& direction,
                    std::vector<std::unique_ptr<PickHit>>& hits) {
  // Any ray that meets the world bound scores one hit at parameter 1, so pick tests see one entry
  // per leaf hit.
  if (TestRaySphere(GetWorldBound(), direction, origin)) {
    hits.push_back(std::make_unique<PickHit>(this, 1.0f));
  }
}

}  // namespace zel_test
