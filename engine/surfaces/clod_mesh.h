#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/clod_level_record.h"

namespace zel {

// A triangle mesh stored in edge-collapse order whose level of detail changes one collapse at a
// time by rewriting a few index entries: at each draw it moves from its current level toward
// the level GetTargetRecord names (here a stored number, 0 = full detail).
class ClodMesh : public TriMesh {
 public:
  static const TypeRecord TYPE;

  // For loading: an empty mesh without records.
  ClodMesh();
  // The mesh part from the containers (the coordinates as set 0), with new empty containers for
  // the other coordinate sets and the per-triangle values. Given records are taken as they are;
  // without records the builder reorders the containers and makes them.
  ClodMesh(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
           SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
           SmartVector2fDataContainer* texture0, int32_t triangle_quantity,
           SmartIntDataContainer* indices, std::vector<ClodLevelRecord> records = {});

  const TypeRecord& GetTypeRecord() const override;
  // A current or target record outside the records fails the stream.
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ClodMesh() override;

 public:
  // Moves to the target level, then draws as the triangle mesh does.
  void Draw(Renderer& renderer) override;

  // The level the next draw moves to; taken into 0 to record count - 1 there.
  virtual int32_t GetTargetRecord();

  // Applies or undoes records until the current level is the target (clamped to the records).
  // The quantities never exceed what the containers hold, and a recorded position outside the
  // index container is passed over.
  void SelectLevelOfDetail();

  int32_t GetCurrentRecord() const { return m_current_record; }
  int32_t GetRecordCount() const { return static_cast<int32_t>(m_records.size()); }
  const std::vector<ClodLevelRecord>& GetRecords() const { return m_records; }

  static bool RegisterStreamFactory();

 protected:
  int32_t m_target_record = 0;

 private:
  void SetQuantitiesFrom(const ClodLevelRecord& record);
  void WriteRecordPositions(const ClodLevelRecord& record, int32_t value);

  int32_t m_current_record = 0;
  std::vector<ClodLevelRecord> m_records;
};

namespace {
[[maybe_unused]] const bool g_clod_mesh_registered = ClodMesh::RegisterStreamFactory();
}  // namespace

}  // namespace zel
