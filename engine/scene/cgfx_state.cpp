/*
 * Render state that ties a scene object to a compiled effect file found through the object's name.
 * The host either resolves the file by name or patches it in from a saved index; both paths then
 * call BindParameters. BindParameters builds one binder per usable parameter, indexed by handle,
 * and records which handles carry the known matrix and eye-position semantics.
 * UpdateSemanticParameters copies the host's matrices into those binders and marks them changed,
 * and FlushParameters then sends only the changed binders to the effect. Keyed access exposes a
 * binder's raw bytes by handle.
 */
#include "engine/scene/cgfx_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/cgfx_effect.h"
#include "engine/scene/cgfx_effect_importable.h"
#include "engine/scene/default_render_states.h"
#include "platform/system/debug_sink.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/class_id.h"
#include "runtime/file_handle.h"
#include "runtime/importable.h"

namespace zel {

namespace {

// A name's position is the semantic number stored in m_semantic_parameters. Within each block of
// four, the forms run plain, T, I, IT, which is the grouping UpdateSemanticParameters and
// WriteProductForms rely on.
const char* const kSemanticNames[CgFXState::SEMANTIC_COUNT] = {"World",
                                                               "WorldT",
                                                               "WorldI",
                                                               "WorldIT",
                                                               "View",
                                                               "ViewT",
                                                               "ViewI",
                                                               "ViewIT",
                                                               "Projection",
                                                               "ProjectionT",
                                                               "ProjectionI",
                                                               "ProjectionIT",
                                                               "WorldView",
                                                               "WorldViewT",
                                                               "WorldViewI",
                                                               "WorldViewIT",
                                                               "WorldViewProjection",
                                                               "WorldViewProjectionT",
                                                               "WorldViewProjectionI",
                                                               "WorldViewProjectionIT",
                                                               "EyePos"};

// One 4x4 float matrix, 64 bytes; only binders with at least this capacity receive matrix
// semantics.
constexpr int32_t kMatrixBytes = 16 * static_cast<int32_t>(sizeof(float));

// Keeps the diagnostic print from receiving a null text for a parameter without name or semantic.
const char* OrUnknown(const char* text) { return text ? text : "Unknown"; }

}  // namespace

const TypeRecord CgFXState::TYPE("CgFXState", &RenderState::TYPE);

Pointer<CgFXState> CgFXState::s_default;

namespace {
// The default object is made here and dropped by an exit step that runs before the holder
// itself is destroyed.
[[maybe_unused]] const int32_t g_default_type = CgFXState::CreateDefault();
}  // namespace

bool CgFXState::RegisterStreamFactory() {
  FactoryMap::Register("ZelCgFXState",
                       FactoryEntry{&CreateFromStreamOf<CgFXState>, &CreateNothing});
  return false;
}

int32_t CgFXState::CreateDefault() {
  // Stored under its own state type so the default table can find it; the exit step clears that
  // slot first and then drops the pointer.
  s_default = new CgFXState();
  const int32_t type = s_default->GetStateType();
  DefaultRenderStates[type] = s_default.Get();
  std::atexit([] {
    DefaultRenderStates[CGFX] = nullptr;
    s_default = nullptr;
  });
  return type;
}

CgFXState::CgFXState() {
  // -1 means no parameter carries that semantic, and GetBinder(-1) yields null.
  std::fill(std::begin(m_semantic_parameters), std::end(m_semantic_parameters), -1);
}

CgFXState::~CgFXState() { ClearBinders(); }

const TypeRecord& CgFXState::GetTypeRecord() const { return TYPE; }

int32_t CgFXState::GetStateType() const { return CGFX; }

// Nothing beyond the Object part is stored: the effect is found through the object's name.
void CgFXState::Load(SceneStream& stream, LinkRecord& record) { RenderState::Load(stream, record); }

void CgFXState::Save(SceneStream& stream) { RenderState::Save(stream); }

int32_t CgFXState::GetDiskSize() const { return RenderState::GetDiskSize(); }

int32_t CgFXState::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(CgFXState)) + NameMemorySize();
}

std::unique_ptr<TextTree> CgFXState::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<CgFXState>, TYPE);
  return BuildStateTree(TYPE, {}, 0);
}

// The key is a parameter handle; handles without a binder give null.
void* CgFXState::GetKeyedValue(int32_t key) {
  CgFXParamBinder* binder = GetBinder(key);
  return binder ? binder->GetValue() : nullptr;
}

KeyedValue CgFXState::DescribeKeyedValue(int32_t key) {
  CgFXParamBinder* binder = GetBinder(key);
  if (binder == nullptr) return KeyedValue{};
  // The reported size is the binder's capacity, not the transfer size, so a caller may fill the
  // whole storage.
  return KeyedValue{binder->GetValue(), static_cast<uint32_t>(binder->GetCapacity()),
                    KeyedValueType::RAW};
}

int32_t CgFXState::SaveToHost(ChunkWriterC& writer) {
  if (!GetHostLinked()) return 0;
  // Writes -1 when there is no file, which LoadFromHost treats as nothing to patch.
  return writer.write_i32(m_effect_file ? m_effect_file->get_host_value() : -1);
}

int32_t CgFXState::LoadFromHost(ChunkReaderC& reader) {
  if (!GetHostLinked()) return 0;
  int32_t index = -1;
  const int status = reader.read_i32(index);
  // A failed read leaves no index to patch.
  if (status == IO_OK && index != -1) reader.add_pointer_patch(&m_effect_file, index);
  // Binding runs whether or not an index was read; without an effect it returns at once.
  BindParameters();
  return status;
}

int32_t CgFXState::ResolveHostFiles(HostContext* context) {
  if (!GetHostLinked()) return 0;
  // Without a name no file can be looked up, and 1 is returned instead of 0.
  if (!GetName()) return 1;
  if (!context) return 0;
  // The search is limited to the effect importable super class, with the class id left as (0, 0).
  m_effect_file = context->FindFileHandle(
      GetName(), SuperClassIdC(CgFXEffectImportable::SUPER_CLASS_ID), ClassIdC(0, 0));
  BindParameters();
  return 0;
}

void CgFXState::CollectHostFiles(std::vector<FileHandleC*>& handles) {
  if (m_effect_file) handles.push_back(m_effect_file);
}

int32_t CgFXState::BindHostParameters(HostContext*) { return 0; }

CgFXEffect* CgFXState::GetEffect() {
  if (!GetHostLinked() || !m_effect_file) return nullptr;
  ImportableC* importable = m_effect_file->get_importable();
  // Only an effect importable hands out an effect; any other file named here has none.
  auto* source = dynamic_cast<CgFXEffectImportable*>(importable);
  return source ? source->GetCgFXEffect() : nullptr;
}

// Two passes over the parameters. The first finds the largest usable handle so m_binders can be
// indexed directly by handle; the second builds the binders. A parameter whose description fails
// in either pass is skipped there. With no usable handle, the vector ends empty.
bool CgFXState::BindParameters() {
  CgFXEffect* effect = GetEffect();
  if (!effect) return true;
  CgFXEffectDescription effect_description;
  // Returning here leaves the earlier binders and semantics untouched.
  if (effect->GetDescription(effect_description) < 0) return true;
  // Reset so semantics from an earlier binding cannot point at handles the effect no longer uses.
  std::fill(std::begin(m_semantic_parameters), std::end(m_semantic_parameters), -1);
  const int32_t count = effect_description.ParameterCount;

  int32_t largest_handle = -1;
  for (int32_t p = 0; p < count; ++p) {
    CgFXParameterDescription description;
    if (effect->GetParameterDescription(p, description) < 0) continue;
    if (description.Handle >= 0 && description.Handle <= MAX_HANDLE) {
      largest_handle = std::max(largest_handle, description.Handle);
    }
  }
  // Clearing before resizing drops every earlier binder; resizing alone would keep old binders in
  // surviving slots.
  m_binders.clear();
  m_binders.resize(static_cast<size_t>(largest_handle + 1));

  for (int32_t p = 0; p < count; ++p) {
    CgFXParameterDescription description;
    if (effect->GetParameterDescription(p, description) < 0) continue;
    if (description.Handle < 0 || description.Handle > MAX_HANDLE) {
      platform::debug_printf("Unusable handle of CgFX parameter %s:%s !\n",
                             OrUnknown(description.Name), OrUnknown(description.Semantic));
      continue;
    }
    // Tested ahead of CapacityOf so an unknown type gets its own message.
    if (description.TypeCode < 1 || description.TypeCode > 8) {
      platform::debug_printf("Unknown CgFX parameter %s:%s !\n", OrUnknown(description.Name),
                             OrUnknown(description.Semantic));
      continue;
    }
    const int32_t capacity = CgFXParamBinder::CapacityOf(description);
    if (capacity < 0) {
      platform::debug_printf("Unknown dimension of CgFX parameter %s:%s !\n",
                             OrUnknown(description.Name), OrUnknown(description.Semantic));
      continue;
    }
    auto* binder = new CgFXParamBinder(description, capacity);
    // Seeds the storage with the effect's current value; Changed stays false, so FlushParameters
    // does not send it back unchanged.
    effect->GetValue(description.Handle, binder->GetValue(), binder->GetTransferSize());
    SetBinder(binder, description.Handle);
    if (description.Semantic) {
      // If several parameters share a semantic, the last one bound keeps it.
      for (int32_t s = 0; s < SEMANTIC_COUNT; ++s) {
        if (strcmp(description.Semantic, kSemanticNames[s]) == 0) {
          m_semantic_parameters[s] = description.Handle;
          break;
        }
      }
    }
  }
  return true;
}

void CgFXState::FlushParameters() {
  CgFXEffect* effect = GetEffect();
  if (!effect) return;
  for (const std::unique_ptr<CgFXParamBinder>& binder : m_binders) {
    if (!binder || !binder->Changed) continue;
    // The flag is cleared before sending, so each write reaches the effect once.
    binder->Changed = false;
    effect->SetValue(binder->GetDescription().Handle, binder->GetValue(),
                     binder->GetTransferSize());
  }
}

void CgFXState::ClearBinders() {
  // Empties each slot without shrinking the vector.
  for (std::unique_ptr<CgFXParamBinder>& binder : m_binders) binder.reset();
}

void CgFXState::SetBinder(CgFXParamBinder* binder, int32_t index) {
  // Taking ownership first means a binder with an out-of-range index is deleted on return rather
  // than kept.
  std::unique_ptr<CgFXParamBinder> owned(binder);
  if (index < 0 || index >= GetBinderCount()) return;
  m_binders[static_cast<size_t>(index)] = std::move(owned);
}

CgFXParamBinder* CgFXState::GetBinder(int32_t index) const {
  if (index < 0 || index >= GetBinderCount()) return nullptr;
  return m_binders[static_cast<size_t>(index)].get();
}

int32_t CgFXState::GetSemanticParameter(int32_t semantic) const {
  if (semantic < 0 || semantic >= SEMANTIC_COUNT) return -1;
  return m_semantic_parameters[semantic];
}

namespace {

// Writes `bytes` into the binder of the semantic, when it has one with room for them.
void WriteSemantic(CgFXState& state, int32_t semantic, const void* source, int32_t bytes) {
  // A semantic without a parameter gives handle -1, which GetBinder turns into null. A 3x3 matrix
  // of a 4-byte type has capacity 36, under the 64 a matrix needs, so it is left alone.
  CgFXParamBinder* binder = state.GetBinder(state.GetSemanticParameter(semantic));
  if (!binder || binder->GetCapacity() < bytes) return;
  memcpy(binder->GetValue(), source, static_cast<size_t>(bytes));
  binder->Changed = true;
}

// The four forms of a product matrix into semantics first .. first + 3, when any has a handle.
void WriteProductForms(CgFXState& state, int32_t first, const Matrix4f& product) {
  bool any = false;
  // The inversion below is skipped when none of the four semantics is bound.
  for (int32_t s = first; s < first + 4; ++s) any = any || state.GetSemanticParameter(s) != -1;
  if (!any) return;
  const Matrix4f inverse = InvertMatrix4(product);
  // The order follows the table: product, transpose, inverse and inverse transpose go to first,
  // first + 1, first + 2 and first + 3.
  const Matrix4f forms[4] = {product, TransposeMatrix4(product), inverse,
                             TransposeMatrix4(inverse)};
  for (int32_t i = 0; i < 4; ++i) WriteSemantic(state, first + i, forms[i].Data(), kMatrixBytes);
}

}  // namespace

void CgFXState::UpdateSemanticParameters(const HostContext* context) {
  if (!context) return;
  for (int32_t s = WORLD; s <= PROJECTION_IT; ++s) {
    // Semantic s reads group s % 4 of slot s / 4; ViewT, entry 5, reads group 1 of slot 1.
    const auto group = static_cast<HostContext::MatrixGroup>(s % 4);
    const auto slot = static_cast<HostContext::MatrixSlot>(s / 4);
    WriteSemantic(*this, s, context->GetShaderMatrix(group, slot).Data(), kMatrixBytes);
  }
  const Matrix4f& world =
      context->GetShaderMatrix(HostContext::MATRIX_PLAIN, HostContext::MATRIX_WORLD);
  const Matrix4f& view =
      context->GetShaderMatrix(HostContext::MATRIX_PLAIN, HostContext::MATRIX_VIEW);
  const Matrix4f& projection =
      context->GetShaderMatrix(HostContext::MATRIX_PLAIN, HostContext::MATRIX_PROJECTION);
  // The world-view and world-view-projection forms are built here from the plain matrices rather
  // than read from the host.
  const Matrix4f world_view = Matrix4f::Multiply(view, world);
  WriteProductForms(*this, WORLD_VIEW, world_view);
  WriteProductForms(*this, WORLD_VIEW_PROJECTION, Matrix4f::Multiply(projection, world_view));
  // Four floats, 16 bytes, so only a binder of at least that capacity takes the eye position, such
  // as a 4-vector of a 4-byte type.
  WriteSemantic(*this, EYE_POS, context->CameraPosition, 4 * static_cast<int32_t>(sizeof(float)));
}

}  // namespace zel
