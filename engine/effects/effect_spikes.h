#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effects/interleaved_quads.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

// A three-quad ornament at every distinct vertex position of the target mesh, oriented by the
// vertex normal: quad A across the normal, quads B and C along it at right angles to each other.
// Positions and normals are read again at every draw; which vertices are distinct, and their
// averaged normals, are found once.
class EffectSpikes : public EffectState {
 public:
  static const TypeRecord TYPE;

  EffectSpikes();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectSpikes() override;

 public:
  int32_t GetEffectType() override;
  // Builds on the first draw with a mesh target, fills from the current parameters, positions
  // and normals, and draws the quads (the last ones filled when the target is no mesh) as far
  // as the frame's primitives hold them, each weighing what it fills on screen; true.
  bool Draw() override;

  // Fills the quads, built on first use; false (nothing changed) when the target is no mesh.
  bool Fill();
  // 12 vertices (quads A, B, C) per distinct position; empty before the first fill, and when
  // the document's memory had no room for them.
  const std::vector<InterleavedVertex>& GetQuads() const { return m_quads; }
  // What the list, its normals and the quads take of the document's memory.
  int64_t GetHeldBytes() const { return m_memory.Held(); }
  bool IsBuilt() const { return m_built; }
  int32_t GetSpikeCount() const { return static_cast<int32_t>(m_first_vertices.size()); }

  // One quad's parameters; sizes before flags, as they are stored.
  struct QuadShape {
    float SizeX = 5.0f;
    float SizeY = 5.0f;
    uint8_t FlipX = 0;
    uint8_t FlipY = 0;
  };

  // The stored parameters, in stream order; the same order gives the parameter keys.
  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

  QuadShape A;               // keys 10240 to 10243
  QuadShape B;               // keys 10244 to 10247
  QuadShape C;               // keys 10248 to 10251
  float Angle = 0.0f;        // key 10252, degrees
  uint8_t SmoothNormals = 0;  // key 10253

 private:
  void Build(const TriMesh& mesh);

  bool m_built = false;
  std::vector<int32_t> m_first_vertices;
  std::vector<Vector3f> m_averaged_normals;
  std::vector<InterleavedVertex> m_quads;
  EffectMemory m_memory;
};

namespace {
[[maybe_unused]] const bool g_effect_spikes_registered = EffectSpikes::RegisterStreamFactory();
}  // namespace

}  // namespace zel
