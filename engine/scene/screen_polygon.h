#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel {

class TriMesh;

// A polygon given in screen space, outside the spatial hierarchy: a triangle mesh holding its
// vertices and triangles, owned through a counted reference.
class ScreenPolygon : public Object {
 public:
  static const TypeRecord TYPE;

  // No mesh.
  ScreenPolygon();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ScreenPolygon() override;

 public:
  // This polygon by its own name, else the mesh's search.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  TriMesh* GetMesh() const { return m_mesh.Get(); }
  void SetMesh(TriMesh* mesh);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  Pointer<TriMesh> m_mesh;
};

namespace {
[[maybe_unused]] const bool g_screen_polygon_registered = ScreenPolygon::RegisterStreamFactory();
}  // namespace

}  // namespace zel
