/*
 * Implements the optional OpenGL buffer object behind every container: creating it above a size
 * threshold, filling it again when STATIC data changed, re-specifying DYNAMIC data on every bind,
 * and releasing it. Before this file's type record is set up, a start-up initialiser enters the
 * create and release steps as scene stream object passes. Revision counters decide when a STATIC
 * buffer is stale. When no buffer exists, GetArrayPointer hands out client memory, and binding
 * passes id 0.
 */
#include "engine/scene/smart_data_container.h"

#include <GL/glew.h>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "runtime/gl_entry_points.h"

namespace zel {

namespace {

// A stream's buffer passes reach every registered container through these steps; this unit is
// linked wherever a container can exist.
[[maybe_unused]] const bool g_buffer_passes_entered =
    (SceneStream::SetObjectPass(SceneStream::ObjectPass::CREATE_BUFFER,
                                &SmartDataContainer::CreateBufferOf),
     SceneStream::SetObjectPass(SceneStream::ObjectPass::RELEASE_BUFFER,
                                &SmartDataContainer::ReleaseBufferOf),
     true);

}  // namespace

const TypeRecord SmartDataContainer::TYPE("SmartDataContainer", &Object::TYPE);

bool SmartDataContainer::RegisterStreamFactory() {
  FactoryMap::Register("ZelSmartDataContainer",
                       FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

SmartDataContainer::SmartDataContainer() = default;

SmartDataContainer::~SmartDataContainer() { ReleaseBuffer(); }

const TypeRecord& SmartDataContainer::GetTypeRecord() const { return TYPE; }

bool SmartDataContainer::HasBufferObjects() {
  // Without a current context there is nothing to ask (and nothing to make buffers in).
  if (glGetString(GL_VERSION) == nullptr) return false;
  if (!load_gl_entry_points()) return false;  // tried again at the next call
  // The extension flag and all four entry points must be present; any missing one makes every
  // buffer operation a no-op.
  return GLEW_ARB_vertex_buffer_object != 0 && glGenBuffersARB && glBindBufferARB &&
         glBufferDataARB && glDeleteBuffersARB;
}

bool SmartDataContainer::CreateBuffer() { return CreateBufferAt(ARRAY_BUFFER); }
bool SmartDataContainer::BindBuffer() { return BindCurrentBufferAt(ARRAY_BUFFER); }
bool SmartDataContainer::UnbindBuffer() { return UnbindBufferAt(ARRAY_BUFFER); }

bool SmartDataContainer::CreateBufferAt(uint32_t target) {
  // These early returns report success with no buffer object; m_buffer_id stays 0, so drawing
  // reads client memory. Example: 300 elements of 12 bytes are 3600 bytes, which is below 4096.
  if (m_usage == NONE || !HasBufferObjects()) return true;
  if (GetDataSize() < BUFFER_THRESHOLD) return true;
  // A second create must not leak the first buffer object.
  ReleaseBuffer();
  // An error left by earlier calls would otherwise be taken for a failed upload.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenBuffersARB(1, &m_buffer_id);
  glBindBufferARB(target, m_buffer_id);
  if (!FillBoundBuffer(target, m_usage == STATIC ? STATIC_DRAW : STREAM_DRAW)) {
    // Unbinds before deleting, so a failed upload leaves the target bound to 0.
    glBindBufferARB(target, 0);
    ReleaseBuffer();
    return false;
  }
  // The target is left unbound, so a later array call with a client pointer is not taken as an
  // offset.
  glBindBufferARB(target, 0);
  return true;
}

bool SmartDataContainer::FillBoundBuffer(uint32_t target, uint32_t usage) {
  // The size and revision are recorded even when the upload fails; the callers then release the
  // buffer, which resets the id and size.
  glBufferDataARB(target, GetDataSize(), GetData(), usage);
  m_buffer_size = GetDataSize();
  m_buffer_revision = m_revision;
  return glGetError() == GL_NO_ERROR;
}

void SmartDataContainer::ReleaseBuffer() {
  if (m_usage == NONE || m_buffer_id == 0 || !HasBufferObjects()) return;
  // Zeroing the id makes GetArrayPointer and GetReadableElementCount fall back to memory.
  glDeleteBuffersARB(1, &m_buffer_id);
  m_buffer_id = 0;
  m_buffer_size = 0;
}

bool SmartDataContainer::BindBufferAt(uint32_t target) {
  if (m_usage == NONE || !HasBufferObjects()) return true;
  // With no buffer this binds 0, which clears any buffer a previous container left on the target.
  glBindBufferARB(target, m_buffer_id);
  if (m_usage == DYNAMIC && m_buffer_id != 0) {
    // DYNAMIC data are uploaded whole on every bind, whether or not they changed.
    glBufferDataARB(target, GetDataSize(), GetData(), STREAM_DRAW);
    m_buffer_size = GetDataSize();
    m_buffer_revision = m_revision;
  }
  return true;
}

bool SmartDataContainer::BindCurrentBufferAt(uint32_t target) {
  // A STATIC buffer is filled again only when the revision moved since the last fill, so unchanged
  // data cost no upload.
  if (m_usage == STATIC && m_buffer_id != 0 && m_buffer_revision != m_revision &&
      HasBufferObjects()) {
    // An error left by earlier calls would otherwise be taken for a failed fill.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindBufferARB(target, m_buffer_id);
    if (!FillBoundBuffer(target, STATIC_DRAW)) {
      glBindBufferARB(target, 0);
      ReleaseBuffer();
    }
  }
  // After a failed refill the id is 0, so this binds 0 and drawing falls back to memory.
  return BindBufferAt(target);
}

int32_t SmartDataContainer::GetReadableElementCount() const {
  const int32_t size = GetElementSize();
  if (size <= 0) return 0;
  // Example: a buffer filled with 4800 bytes of 12-byte elements reports 400, even if memory now
  // holds more.
  return (m_buffer_id != 0 ? m_buffer_size : GetDataSize()) / size;
}

bool SmartDataContainer::UnbindBufferAt(uint32_t target) {
  if (m_usage == NONE || !HasBufferObjects()) return true;
  glBindBufferARB(target, 0);
  return true;
}

uint32_t SmartDataContainer::GetBufferId() const { return m_buffer_id; }

// Null is offset 0 into the bound buffer.
void* SmartDataContainer::GetArrayPointer() { return m_buffer_id != 0 ? nullptr : GetData(); }

void SmartDataContainer::CreateBufferOf(Object* object) {
  // Objects that CastTo does not return as a container are skipped.
  if (auto* c = static_cast<SmartDataContainer*>(Object::CastTo(object, TYPE))) c->CreateBuffer();
}

void SmartDataContainer::ReleaseBufferOf(Object* object) {
  if (auto* c = static_cast<SmartDataContainer*>(Object::CastTo(object, TYPE))) c->ReleaseBuffer();
}

std::unique_ptr<TextTree> SmartDataContainer::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartDataContainer>, TYPE);
  }
  // Three text lines (header, usage, handle) and one child for the base part.
  auto tree = std::make_unique<TextTree>(3, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  const char* usage = m_usage == STATIC ? "STATIC" : (m_usage == DYNAMIC ? "DYNAMIC" : "NONE");
  tree->SetString(1, FormatPrintf("%s %s", "VBO type =", usage));
  tree->SetString(2, FormatUInt(m_buffer_id, "VBO handle ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

}  // namespace zel
