#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effects/interleaved_quads.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

// A camera-facing textured quad at every distinct vertex position of the target mesh, drawn
// with the mesh's render states. The positions are read again at every draw, so the quads
// follow vertex animation; which vertices are distinct is found once.
class EffectBillboard : public EffectState {
 public:
  static const TypeRecord TYPE;

  EffectBillboard();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectBillboard() override;

 public:
  int32_t GetEffectType() override;
  // Builds on the first draw with a mesh target, fills from the current view and positions,
  // and draws the quads (the last ones filled when the target is no mesh) as far as the
  // frame's primitives hold them, each weighing what it fills on screen; true.
  bool Draw() override;

  // The quads for the view given by a column-major modelview matrix, built on first use; false
  // (nothing changed) when the target is no mesh.
  bool Fill(const float modelview[16]);
  // 4 vertices per distinct position; empty before the first fill, and when the document's
  // memory had no room for them.
  const std::vector<InterleavedVertex>& GetQuads() const { return m_quads; }
  // What the list and the quads take of the document's memory.
  int64_t GetHeldBytes() const { return m_memory.Held(); }
  bool IsBuilt() const { return m_built; }

  // The stored parameters, in stream order; the same order gives the parameter keys.
  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

  float SizeX = 100.0f;  // key 10240
  float SizeY = 100.0f;  // key 10241
  float Angle = 0.0f;    // key 10242, degrees

 private:
  void Build(const TriMesh& mesh);

  bool m_built = false;
  std::vector<int32_t> m_first_vertices;
  std::vector<InterleavedVertex> m_quads;
  EffectMemory m_memory;
};

namespace {
[[maybe_unused]] const bool g_effect_billboard_registered =
    EffectBillboard::RegisterStreamFactory();
}  // namespace

}  // namespace zel
