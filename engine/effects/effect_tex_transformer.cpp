/*
 * Draws the target TriMesh with its texture units reconfigured: on each chosen unit the texture
 * matrix becomes a translation, rotation and scale in a selected order, and texturing can be kept
 * on one unit only. Draw sets up every unit, draws the triangles, then pops the matrices and
 * restores each unit's texturing. The unit count comes from Initialize, which Draw runs itself
 * while the count is zero.
 */
#include "engine/effects/effect_tex_transformer.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/effects/effect_family.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/parameter_keys.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/gl_extension_list.h"

namespace zel {

const TypeRecord EffectTexTransformer::TYPE("EffectTexTransformer", &EffectState::TYPE);

bool EffectTexTransformer::RegisterStreamFactory() {
  EffectFamily::Register<EffectTexTransformer>("ZelEffectTexTransformer");
  return false;
}

EffectTexTransformer::EffectTexTransformer() {
  ParameterKeys keys(*this);
  ParameterFields(keys);
}

EffectTexTransformer::~EffectTexTransformer() = default;

const TypeRecord& EffectTexTransformer::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectTexTransformer::ParameterFields(Fields& fields) {
  fields.Value(Order);
  fields.Value(TransformedUnit);
  fields.Value(TexturedUnit);
  fields.Values(Translation, 3);
  fields.Values(Rotation, 3);
  fields.Values(Scale, 3);
}

std::unique_ptr<TextTree> EffectTexTransformer::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectTexTransformer>, TYPE);
  }
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectTexTransformer::GetMemorySize() const {
  return EffectFamily::MemorySize(128, GetName());
}

int32_t EffectTexTransformer::GetEffectType() { return EFFECT_TEX_TRANSFORMER; }

bool EffectTexTransformer::Initialize() {
  // Starting at 1 means that without multitexture only the current unit is touched and
  // glActiveTextureARB is never called.
  m_unit_count = 1;
  // Without the entry point a unit could not be made active: one unit then.
  if (is_current_gl_extension("GL_ARB_multitexture") && glActiveTextureARB != nullptr) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // Clamped to MAX_UNITS so the per-unit array in Draw stays in bounds.
    m_unit_count = std::clamp<int32_t>(units, 1, MAX_UNITS);
  }
  return true;
}

// Each GL call multiplies on the right, so the last named step acts first on texture coordinates:
// TRS scales, then rotates, then translates them. An unknown order applies nothing.
void EffectTexTransformer::ApplyTransform() const {
  auto translate = [this] { glTranslatef(Translation[0], Translation[1], Translation[2]); };
  auto rotate = [this] {
    glRotatef(Rotation[0], 1.0f, 0.0f, 0.0f);
    glRotatef(Rotation[1], 0.0f, 1.0f, 0.0f);
    glRotatef(Rotation[2], 0.0f, 0.0f, 1.0f);
  };
  auto scale = [this] { glScalef(Scale[0], Scale[1], Scale[2]); };
  switch (Order) {
    case TRS: translate(); rotate(); scale(); break;
    case RTS: rotate(); translate(); scale(); break;
    case TSR: translate(); scale(); rotate(); break;
    case RST: rotate(); scale(); translate(); break;
    case STR: scale(); translate(); rotate(); break;
    case SRT: scale(); rotate(); translate(); break;
    default: break;
  }
}

bool EffectTexTransformer::Draw() {
  // A scene that is only loaded and played never runs Initialize.
  if (m_unit_count == 0) Initialize();
  const int32_t n = m_unit_count;
  GLboolean was_textured[MAX_UNITS] = {};
  for (int32_t u = 0; u < n; ++u) {
    if (n >= 2) glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(u));
    // 0 means every unit and k only unit k - 1: TransformedUnit 2 transforms only unit 1;
    // TexturedUnit works alike for which unit stays textured.
    if (TransformedUnit == 0 || TransformedUnit == u + 1) {
      glMatrixMode(GL_TEXTURE);
      glPushMatrix();
      glLoadIdentity();
      ApplyTransform();
    }
    // Read before the disable, so the restore turns back on only units that were on.
    glGetBooleanv(GL_TEXTURE_2D, &was_textured[u]);
    if (TexturedUnit != 0 && TexturedUnit != u + 1) glDisable(GL_TEXTURE_2D);
  }
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (mesh && mesh->GetTriangleQuantity() > 0) EffectModel::DrawMeshTriangles(*mesh);
  for (int32_t u = 0; u < n; ++u) {
    if (n >= 2) glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(u));
    // Same units and tests as the setup loop, so each push meets one pop on its own unit's texture
    // stack.
    if (TransformedUnit == 0 || TransformedUnit == u + 1) glPopMatrix();
    if (was_textured[u]) glEnable(GL_TEXTURE_2D);
  }
  return true;
}

}  // namespace zel
