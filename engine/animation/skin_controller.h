#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/vector3f.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_memory.h"

namespace zel {

class Geometry;
class Spatial;

// One bone's pull on one vertex: the vertex position in the bone's space and its weight.
struct SkinInfluence {
  int32_t Vertex = 0;
  float Weight = 0.0f;
  Vector3f Offset;
};

// Deforms the vertices of the geometry it controls from a set of bones: each influenced vertex
// becomes the weighted sum of its offsets under the bones' world matrices, every other vertex
// follows the geometry's drawing matrix from its rest position. The result is in world space,
// so the geometry is drawn without its model matrix. Runs in the postprocess pass, once the
// bones' world matrices of the frame are known. The bones belong to the scene and are not held.
class SkinController : public Controller {
 public:
  static const TypeRecord TYPE;

  SkinController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~SkinController() override;

 public:
  // Rewrites the geometry's vertices; always true.
  bool Update(float time) override;

  int32_t GetBoneQuantity() const { return static_cast<int32_t>(m_bones.size()); }
  // Null outside the bones, and for a bone that did not resolve to a spatial object.
  Spatial* GetBone(int32_t index) const;
  const std::vector<SkinInfluence>& GetInfluences(int32_t index) const;
  // For scenes built in code: appends a bone (not held) with its records.
  void AddBone(Spatial* bone, std::vector<SkinInfluence> influences);
  bool IsReady() const { return m_ready; }

  // Enters "ZelSkinController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  // False (nothing taken) when the document's memory has no room for it.
  bool TakeRestState(Geometry& geometry, int32_t vertex_count);
  int32_t GetRecordQuantity() const;

  std::vector<Spatial*> m_bones;
  std::vector<std::vector<SkinInfluence>> m_influences;
  bool m_ready = false;
  std::vector<bool> m_influenced;
  std::vector<Vector3f> m_rest_positions;
  EffectMemory m_memory;
};

namespace {
[[maybe_unused]] const bool g_skin_controller_registered = SkinController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
