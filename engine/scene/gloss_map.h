#pragma once

#include <cstdint>

#include "engine/foundation/pointer.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/node.h"
#include "engine/scene/texture_state.h"

namespace zel {

// A node that draws one mesh in a base pass and a blended gloss pass with its own texture on
// its own texture unit, through the renderer's gloss pass. The mesh lives elsewhere in the
// hierarchy and stays force-culled while linked here. Its own child slots are never drawn.
class GlossMap : public Node {
 public:
  static const TypeRecord TYPE;

  GlossMap();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // The object gets its own force-cull flag back.
  ~GlossMap() override;

 public:
  // The Node search, then texture state and blending state; the object is not searched.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  // The Node links, then the counted references that can lead back to this node.
  void ListLoopLinks(std::vector<Object*>& links) override;
  void CutLoopLinks(const LoopTest& on_loop) override;
  // The renderer's gloss pass on the object.
  void Draw(Renderer& renderer) override;
  // The object's bound.
  void UpdateWorldBound() override;
  // As Node, then lets go of a linked object that is this node or one of its ancestors.
  void UpdateWorldState(float time) override;

  Spatial* GetObject() const { return m_object.Get(); }
  // False (nothing held) for this node or one of its ancestors, which would draw itself.
  bool SetObject(Spatial* object) { return m_object.Set(*this, object); }

  Pointer<TextureState> GlossTextureState;
  Pointer<BlendingState> Blending;
  // The unit of the gloss texture, as stored (the renderer uses only 0 to 3).
  int32_t TextureUnit = 0;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  CulledReference m_object;
  bool m_drawing = false;
};

namespace {
[[maybe_unused]] const bool g_gloss_map_registered = GlossMap::RegisterStreamFactory();
}  // namespace

}  // namespace zel
