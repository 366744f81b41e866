/*
 * Holds a page's 16-bit heights and turns them into a triangle mesh through a quadtree of
 * TerrainBlock records. The constructor or Load sets the raw fields and calls Initialize, which
 * validates them, builds and measures the blocks from the root, sets the model bound and queues
 * the root; on failure the page is emptied. Draw simplifies, then Rebuild walks the visible queued
 * blocks: RenderBlock splits each into two triangles, RenderTriangle bisects them at enabled
 * midpoints and AppendSample assigns vertex slots through the index map. The Stitch functions link
 * border vertices of equal-size neighbouring pages.
 */
#include "engine/surfaces/terrain_page.h"

#include <cmath>
#include <utility>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/smart_int_data_container.h"

namespace zel {

namespace {

// Size, origin, the two elevations and the spacing; the heights come on top.
constexpr int32_t kOwnDiskSize = 22;
// The page's own fields, fixed part.
constexpr int32_t kOwnMemorySize = 88;
constexpr int32_t kBlockMemorySize = 60;
constexpr int32_t kQueueEntryMemorySize = 2;
// A sample's height, index-map entry and vertex record.
constexpr int32_t kSampleMemorySize = 16;

int32_t SampleCount(uint16_t size) { return static_cast<int32_t>(size) * size; }

// What a page of the size builds from its heights, some 23 times what they take: an index and
// a vertex record a sample, its blocks and their queue.
int64_t BuiltBytes(uint16_t size) {
  // Example: size 9 gives 9 * 7 / 3 = 21 blocks (1 + 4 + 16) and a queue of 21 - 5 = 16 entries,
  // the counts Initialize assigns.
  const int64_t blocks = size * (size - 2) / 3;
  return SampleCount(size) * static_cast<int64_t>(sizeof(uint16_t) + sizeof(TerrainVertex)) +
         blocks * static_cast<int64_t>(sizeof(TerrainBlock)) +
         (blocks - blocks / 4) * static_cast<int64_t>(sizeof(uint16_t));
}

int32_t FullTriangleCount(uint16_t size) { return size > 1 ? 2 * (size - 1) * (size - 1) : 0; }

}  // namespace

const TypeRecord TerrainPage::TYPE("TerrainPage", &TriMesh::TYPE);

bool TerrainPage::RegisterStreamFactory() {
  FactoryMap::Register("ZelTerrainPage",
                       FactoryEntry{&CreateFromStreamOf<TerrainPage>, &CreateNothing});
  return false;
}

bool TerrainPage::IsValidSize(uint32_t size) {
  for (uint32_t n = 1; n <= 7; ++n) {
    if (size == (1u << n) + 1) return true;
  }
  return false;
}

TerrainPage::TerrainPage() = default;

TerrainPage::TerrainPage(uint16_t size, std::vector<uint16_t> heights, const Vector2f& origin,
                         float min_elevation, float max_elevation, float spacing) {
  // Otherwise m_size stays 0 and the heights empty, so the containers are made for 0 samples and
  // Initialize takes its empty path.
  if (IsValidSize(size) && static_cast<int32_t>(heights.size()) == SampleCount(size)) {
    m_size = size;
    m_heights = std::move(heights);
  }
  m_origin = origin;
  m_min_elevation = min_elevation;
  m_max_elevation = max_elevation;
  m_spacing = spacing;
  CreateMeshContainers();
  Initialize();
}

TerrainPage::~TerrainPage() = default;

void TerrainPage::CreateMeshContainers() {
  const int32_t samples = SampleCount(m_size);
  SetVertexContainer(new SmartVector3fDataContainer(samples));
  SetTextureContainer(0, new SmartVector2fDataContainer(samples));
  SetIndexContainer(new SmartIntDataContainer(3 * FullTriangleCount(m_size)));
  SetVertexQuantity(samples);
  SetTriangleQuantity(FullTriangleCount(m_size));
}

const TypeRecord& TerrainPage::GetTypeRecord() const { return TYPE; }

void TerrainPage::Initialize() {
  const bool valid =
      IsValidSize(m_size) && static_cast<int32_t>(m_heights.size()) == SampleCount(m_size);
  // The vectors are swapped with empty ones so their storage is released, not only cleared.
  if (!valid || !m_memory.Take(BuiltBytes(m_size))) {
    // Nothing to draw; every operation sees an empty quadtree and queue.
    m_size = 0;
    std::vector<uint16_t>().swap(m_heights);
    std::vector<uint16_t>().swap(m_index_map);
    std::vector<TerrainVertex>().swap(m_vertices);
    std::vector<TerrainBlock>().swap(m_blocks);
    std::vector<uint16_t>().swap(m_queue);
    m_block_count = m_queue_capacity = m_queue_front = m_queue_rear = 0;
    m_unprocessed = m_queued = 0;
    m_needs_rebuild = 0;
    SetVertexQuantity(0);
    SetTriangleQuantity(0);
    return;
  }
  m_size_minus_one = static_cast<uint16_t>(m_size - 1);
  m_inverse_spacing = 1.0f / m_spacing;
  m_inverse_size = 1.0f / static_cast<float>(m_size_minus_one);
  m_height_scale = (m_max_elevation - m_min_elevation) * HEIGHT_STEP;
  m_pixel_tolerance = 1.0f;
  m_world_tolerance = -1.0f;
  m_needs_rebuild = 1;

  const size_t samples = static_cast<size_t>(SampleCount(m_size));
  m_index_map.assign(samples, UNUSED);
  m_index_count = 0;
  m_vertices.assign(samples, TerrainVertex());

  // A block spans 2 * stride samples, so a root at (0, 0) with stride (size - 1) / 2 covers the
  // page; ComputeGeometry must follow Initialize because it walks the same layout.
  m_block_count = static_cast<uint16_t>(m_size * (m_size - 2) / 3);
  m_blocks.assign(m_block_count, TerrainBlock());
  m_blocks[0].Initialize(*this, 0, 0, 0, static_cast<uint8_t>(m_size_minus_one / 2), true);
  m_blocks[0].ComputeGeometry(*this, 0);

  const TerrainBlock& root = m_blocks[0];
  // The root's box has every height in its Z range, so the sphere around it bounds the page.
  Sphere bound;
  bound.Centre = Vector3f::Scale(Vector3f::Add(root.BoxMin, root.BoxMax), 0.5f);
  bound.Radius = Vector3f::Length(Vector3f::Scale(Vector3f::Subtract(root.BoxMax, root.BoxMin), 0.5f));
  SetModelBound(bound);

  // Capacity equals the deepest level's block count (16 for size 9). With only the root queued,
  // rear is 1 modulo capacity, which wraps to 0 for size 3, whose capacity is 1.
  m_queue_capacity = static_cast<uint16_t>(m_block_count - m_block_count / 4);
  m_queue.assign(m_queue_capacity, 0);
  m_queue[0] = 0;
  m_queue_front = 0;
  m_queue_rear = static_cast<uint16_t>(1 % m_queue_capacity);
  m_queued = 1;
  m_unprocessed = 0;
}

float TerrainPage::GetElevation(uint16_t sample) const {
  return static_cast<float>(m_heights[sample]) * m_height_scale + m_min_elevation;
}

Vector3f TerrainPage::GetModelPosition(uint8_t column, uint8_t row) const {
  const uint16_t sample = static_cast<uint16_t>(column + row * m_size);
  return Vector3f(m_origin.X + static_cast<float>(column) * m_spacing,
                  m_origin.Y + static_cast<float>(row) * m_spacing, GetElevation(sample));
}

float TerrainPage::GetHeight(float x, float y) const {
  if (m_size == 0) return OUTSIDE;
  // u and w are the point's grid coordinates in sample spacings.
  const float u = (x - m_origin.X) * m_inverse_spacing;
  const float w = (y - m_origin.Y) * m_inverse_spacing;
  const float last = static_cast<float>(m_size_minus_one);
  // Written so that NaN is outside too.
  if (!(u >= 0.0f && u < last && w >= 0.0f && w < last)) return OUTSIDE;
  const int32_t c = static_cast<int32_t>(std::floor(u));
  const int32_t r = static_cast<int32_t>(std::floor(w));
  const float fu = u - static_cast<float>(c);
  const float fw = w - static_cast<float>(r);
  const uint16_t i = static_cast<uint16_t>(c + r * m_size);
  const float z00 = GetElevation(i);
  const float z10 = GetElevation(static_cast<uint16_t>(i + 1));
  const float z01 = GetElevation(static_cast<uint16_t>(i + m_size));
  const float z11 = GetElevation(static_cast<uint16_t>(i + m_size + 1));
  // Each cell's diagonal alternates with the parity of c + r, and the result blends the three
  // corners of the triangle holding the point. Example: an even cell with fu = 0.5 and fw = 0.25
  // takes fu - fw > 0 and returns 0.25 z10 + 0.5 z00 + 0.25 z11.
  if ((c + r) & 1) {
    if (fu + fw <= 1.0f) return z00 * (1.0f - fu - fw) + z01 * fw + z10 * fu;
    return z11 * (fu + fw - 1.0f) + z01 * (1.0f - fu) + z10 * (1.0f - fw);
  }
  if (fu - fw > 0.0f) return z10 * (fu - fw) + z00 * (1.0f - fu) + z11 * fw;
  return z00 * (1.0f - fw) + z01 * (fw - fu) + z11 * fu;
}

void TerrainPage::Load(SceneStream& stream, LinkRecord& record) {
  TriMesh::Load(stream, record);
  m_size = stream.ReadUInt16();
  // A bad size fails the stream and stops reading; Initialize with size 0 empties the page.
  if (!IsValidSize(m_size)) {
    stream.Fail();
    m_size = 0;
    Initialize();
    return;
  }
  const int32_t samples = SampleCount(m_size);
  m_heights.clear();
  // When CheckCount rejects the count, the heights stay empty and Initialize rejects the page.
  if (stream.CheckCount(samples, 2)) {
    m_heights.resize(static_cast<size_t>(samples));
    for (uint16_t& h : m_heights) h = stream.ReadUInt16();
  }
  m_origin.X = stream.ReadFloat();
  m_origin.Y = stream.ReadFloat();
  m_min_elevation = stream.ReadFloat();
  m_max_elevation = stream.ReadFloat();
  m_spacing = stream.ReadFloat();
  Initialize();
}

void TerrainPage::Save(SceneStream& stream) {
  // The stored mesh part always records the full grid.
  const int32_t vertex_quantity = GetVertexQuantity();
  const int32_t triangle_quantity = GetTriangleQuantity();
  SetVertexQuantity(SampleCount(m_size));
  SetTriangleQuantity(FullTriangleCount(m_size));
  TriMesh::Save(stream);
  SetVertexQuantity(vertex_quantity);
  SetTriangleQuantity(triangle_quantity);
  stream.WriteUInt16(m_size);
  for (uint16_t h : m_heights) stream.WriteUInt16(h);
  stream.WriteFloat(m_origin.X);
  stream.WriteFloat(m_origin.Y);
  stream.WriteFloat(m_min_elevation);
  stream.WriteFloat(m_max_elevation);
  stream.WriteFloat(m_spacing);
}

int32_t TerrainPage::GetDiskSize() const {
  return TriMesh::GetDiskSize() + kOwnDiskSize + 2 * SampleCount(m_size);
}

int32_t TerrainPage::GetMemorySize() const {
  return Spatial::GetMemorySize() + kOwnMemorySize + kBlockMemorySize * m_block_count +
         kQueueEntryMemorySize * m_queue_capacity + kSampleMemorySize * SampleCount(m_size);
}

std::unique_ptr<TextTree> TerrainPage::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TerrainPage>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<TriMesh>, TriMesh::TYPE));
  return tree;
}

bool TerrainPage::ContainersFit() const {
  const SmartVector3fDataContainer* vertices = GetVertexContainer();
  const SmartIntDataContainer* indices = GetIndexContainer();
  // Both containers must exist and hold the full grid's vertices and indices; a page of size 0
  // never fits.
  return m_size > 0 && vertices && vertices->GetQuantity() >= SampleCount(m_size) && indices &&
         indices->GetQuantity() >= 3 * FullTriangleCount(m_size);
}

void TerrainPage::Rebuild() {
  // Reset before the fit check, so an early return leaves zero triangles for Draw to skip.
  SetVertexQuantity(0);
  SetTriangleQuantity(0);
  m_index_count = 0;
  // Containers from a stream may be of any size.
  if (!ContainersFit()) return;
  // Every sample starts unused, so AppendSample gives each sample used in this rebuild a compact
  // slot in first-use order.
  for (uint16_t& entry : m_index_map) entry = UNUSED;
  for (uint16_t k = 0; k < m_queued; ++k) {
    const TerrainBlock& block = m_blocks[QueueEntry(k)];
    if (block.IsVisible()) RenderBlock(block);
  }
}

void TerrainPage::RenderBlock(const TerrainBlock& block) {
  // a is the corner at (X, Y), b is 2 * Stride columns on, c 2 * Stride rows on, d both. Even
  // blocks split along b–c, odd ones along a–d, the diagonals whose ends Initialize links to the
  // centre.
  const uint16_t a = static_cast<uint16_t>(block.Y * m_size + block.X);
  const uint16_t b = static_cast<uint16_t>(a + 2 * block.Stride);
  const uint16_t c = static_cast<uint16_t>(a + 2 * block.Stride * m_size);
  const uint16_t d = static_cast<uint16_t>(c + 2 * block.Stride);
  if (block.IsEven()) {
    RenderTriangle(a, c, b);
    RenderTriangle(d, b, c);
  } else {
    RenderTriangle(b, a, d);
    RenderTriangle(c, d, a);
  }
}

void TerrainPage::RenderTriangle(uint16_t t, uint16_t l, uint16_t r) {
  uint16_t d = 0;
  // d is an index offset along one leg; above 1 the base midpoint m = (l + r) / 2 is tried, and an
  // enabled m splits the triangle into two with m as apex. Example: the even stride-1 triangle (a,
  // c, b) gives d = b - a = 2 and splits at the block centre.
  if (l > t && r > t) {
    d = static_cast<uint16_t>(r - t);
  } else if (r > t) {
    d = static_cast<uint16_t>(t - l);
  } else if (l > t) {
    d = static_cast<uint16_t>(l - t);
  } else {
    d = static_cast<uint16_t>(t - r);
  }
  if (d > 1) {
    const uint16_t m = static_cast<uint16_t>((l + r) / 2);
    if (m < m_vertices.size() && m_vertices[m].Enabled) {
      RenderTriangle(m, t, l);
      RenderTriangle(m, r, t);
      return;
    }
  }
  SmartIntDataContainer* indices = GetIndexContainer();
  // A triangle that would overrun the index container is dropped.
  if (3 * (GetTriangleQuantity() + 1) > indices->GetQuantity()) return;
  AppendSample(t);
  AppendSample(r);
  AppendSample(l);
  indices->Set(m_index_count++, m_index_map[t]);
  indices->Set(m_index_count++, m_index_map[r]);
  indices->Set(m_index_count++, m_index_map[l]);
  SetTriangleQuantity(GetTriangleQuantity() + 1);
}

void TerrainPage::AppendSample(uint16_t sample) {
  // Only a sample's first use writes its position and texture coordinate; later uses reuse its
  // slot.
  if (m_index_map[sample] != UNUSED) return;
  const int32_t vertex = GetVertexQuantity();
  const uint8_t column = static_cast<uint8_t>(sample % m_size);
  const uint8_t row = static_cast<uint8_t>(sample / m_size);
  GetVertexContainer()->Set(vertex, GetModelPosition(column, row));
  if (SmartVector2fDataContainer* coordinates = GetTextureContainer(0)) {
    // Coordinates run from 0 to 1 across the page: column 4 of a size-9 page gives 4 / 8 = 0.5.
    coordinates->Set(vertex, Vector2f{static_cast<float>(column) * m_inverse_size,
                                      static_cast<float>(row) * m_inverse_size});
  }
  m_index_map[sample] = static_cast<uint16_t>(vertex);
  SetVertexQuantity(vertex + 1);
}

void TerrainPage::Draw(Renderer& renderer) {
  SimplifyForCamera(renderer);
  if (m_needs_rebuild) {
    // Cleared before Rebuild, so each setting of the flag causes one rebuild.
    m_needs_rebuild = 0;
    Rebuild();
  }
  if (GetTriangleQuantity() > 0) TriMesh::Draw(renderer);
}

void TerrainPage::SelectBufferUsage() {
  TriMesh::SelectBufferUsage();
  auto rewritten = [](SmartDataContainer* container) {
    if (container && container->GetDataSize() > 0) {
      container->SetUsage(SmartDataContainer::DYNAMIC);
    }
  };
  rewritten(GetVertexContainer());
  rewritten(GetTextureContainer(0));
  rewritten(GetIndexContainer());
}

void TerrainPage::StitchBottom(TerrainPage& a, TerrainPage& b) {
  if (a.m_size != b.m_size || a.m_size == 0) return;
  const uint16_t size = a.m_size;
  // Only interior samples are linked. A's row 0 takes slot 1 and B's last row slot 0, the slots a
  // block's own centre leaves free there (it uses 0 on a bottom midpoint, 1 on a top one).
  for (uint16_t i = 1; i + 1 < size; ++i) {
    TerrainVertex& bottom = a.m_vertices[i];
    TerrainVertex& top = b.m_vertices[i + (size - 1) * size];
    bottom.Dependency[1] = &top;
    top.Dependency[0] = &bottom;
  }
}

void TerrainPage::UnstitchBottom(TerrainPage& a, TerrainPage& b) {
  if (a.m_size != b.m_size || a.m_size == 0) return;
  const uint16_t size = a.m_size;
  for (uint16_t i = 1; i + 1 < size; ++i) {
    a.m_vertices[i].Dependency[1] = nullptr;
    b.m_vertices[i + (size - 1) * size].Dependency[0] = nullptr;
  }
}

void TerrainPage::StitchLeft(TerrainPage& a, TerrainPage& b) {
  if (a.m_size != b.m_size || a.m_size == 0) return;
  const uint16_t size = a.m_size;
  // A's column 0 takes slot 0 and B's last column slot 1, opposite the slots each block's centre
  // uses on left and right midpoints.
  for (uint16_t i = 1; i + 1 < size; ++i) {
    TerrainVertex& left = a.m_vertices[i * size];
    TerrainVertex& right = b.m_vertices[(size - 1) + i * size];
    left.Dependency[0] = &right;
    right.Dependency[1] = &left;
  }
}

void TerrainPage::UnstitchLeft(TerrainPage& a, TerrainPage& b) {
  if (a.m_size != b.m_size || a.m_size == 0) return;
  const uint16_t size = a.m_size;
  for (uint16_t i = 1; i + 1 < size; ++i) {
    a.m_vertices[i * size].Dependency[0] = nullptr;
    b.m_vertices[(size - 1) + i * size].Dependency[1] = nullptr;
  }
}

}  // namespace zel
