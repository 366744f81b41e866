/*
 * Extends the engine camera so that its frustum and port also go straight into OpenGL's projection
 * matrix and viewport. The viewport needs a view size, which is kept in two floats. These are
 * streamed after the Camera fields and counted in the disk size; the frustum needs no size. Both
 * GL calls need a current context.
 */
#include "plugins/scene/opengl_camera.h"

#include <GL/glew.h>

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

namespace {

// The object's own size as the engine's memory accounting counts it: a camera and two floats.
constexpr int32_t kObjectSize = 756;

}  // namespace

const TypeRecord OpenGLCamera::TYPE("OpenGLCamera", &Camera::TYPE);

bool OpenGLCamera::RegisterStreamFactory() {
  FactoryMap::Register("ZelOpenGLCamera",
                       FactoryEntry{&CreateFromStreamOf<OpenGLCamera>, &CreateNothing});
  return false;
}

OpenGLCamera::OpenGLCamera() = default;

OpenGLCamera::OpenGLCamera(float width, float height)
    : m_viewport_width(width), m_viewport_height(height) {
  ApplyFrustum();
  ApplyViewport();
  ApplyFrame();
}

OpenGLCamera::~OpenGLCamera() = default;

const TypeRecord& OpenGLCamera::GetTypeRecord() const { return TYPE; }

// One field list serves reading, writing and sizing, so load, save and disk size keep the same
// order: width, then height.
template <class Fields>
void OpenGLCamera::StreamFields(Fields& f) {
  f.Value(m_viewport_width);
  f.Value(m_viewport_height);
}

// The Camera fields are read first, matching the order Save writes them in.
void OpenGLCamera::Load(SceneStream& stream, LinkRecord& record) {
  Camera::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void OpenGLCamera::Save(SceneStream& stream) {
  Camera::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t OpenGLCamera::GetDiskSize() const {
  return Camera::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t OpenGLCamera::GetMemorySize() const {
  // The name and its terminating zero are added: a name "cam" gives 756+4=760, and no name gives
  // 756.
  return kObjectSize + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> OpenGLCamera::BuildTextTree(bool expanded) {
  // A collapsed tree defers building. The expanded one holds a header string and the Camera part
  // as a collapsed child.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<OpenGLCamera>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Camera>, Camera::TYPE));
  return tree;
}

void OpenGLCamera::SetViewSize(int32_t width, int32_t height) {
  m_viewport_width = static_cast<float>(width);
  m_viewport_height = static_cast<float>(height);
  ApplyViewport();
}

void OpenGLCamera::ApplyFrustum() {
  Camera::ApplyFrustum();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(GetFrustumLeft(), GetFrustumRight(), GetFrustumBottom(), GetFrustumTop(), GetNear(),
            GetFar());
}

void OpenGLCamera::ApplyViewport() {
  // Written as !(x > 0.0f), so NaN sizes are skipped as well. Example: a view of 800x600 with port
  // left 0.25, right 0.75, bottom 0 and top 1 gives glViewport(200, 0, 400, 600).
  if (!(m_viewport_width > 0.0f) || !(m_viewport_height > 0.0f)) return;
  const float w = m_viewport_width;
  const float h = m_viewport_height;
  const float left = GetViewportLeft();
  const float bottom = GetViewportBottom();
  // Truncated toward zero, as the casts do.
  glViewport(static_cast<GLint>(w * left), static_cast<GLint>(bottom * h),
             static_cast<GLsizei>(w * (GetViewportRight() - left)),
             static_cast<GLsizei>(h * (GetViewportTop() - bottom)));
}

}  // namespace zel
