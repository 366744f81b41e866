/*
 * These tests cover CgFXState: finding a host-linked effect file through a HostContext, building
 * parameter binders from the effect's parameter list, filling semantic values from a frame,
 * flushing changed binders to the effect, saving and loading the effect file index, and the
 * renderer taking the state. FakeEffect logs every value read and write, FakeEffectImportable
 * hands that effect out, OneFileInterface answers a single file name and FixedReader returns one
 * 4-byte value. Rig wires these together as handle to importable to effect, and context to files.
 * Its state is named and host-linked but has no binders until Resolve runs.
 */
#include "engine/scene/cgfx_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/host_context.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/cgfx_effect.h"
#include "engine/scene/cgfx_effect_importable.h"
#include "engine/scene/cgfx_param_binder.h"
#include "engine/scene/default_render_states.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/import_interface.h"
#include "runtime/mem_chunk_writer.h"
#include "tests/scene/recording_renderer.h"

using namespace zel;
using zel_test::RecordingRenderer;

namespace {

// Mirrors the fields of CgFXParameterDescription that FakeEffect fills in; d holds the four
// dimensions, and handle is the index the state files the binder under.
struct Param {
  const char* name;
  int32_t handle;
  const char* semantic;
  int32_t type;
  int32_t d[4];
  int32_t byte_size;
};

// An effect with a fixed parameter list; values start as bytes equal to the handle.
class FakeEffect : public CgFXEffect {
 public:
  explicit FakeEffect(std::vector<Param> params) : m_params(std::move(params)) {}
  // The count is written even when the call fails, so callers must check the return value;
  // fail_description makes it -1, which leaves the state with no binders.
  int32_t GetDescription(CgFXEffectDescription& d) override {
    d.ParameterCount = static_cast<int32_t>(m_params.size());
    return fail_description ? -1 : 0;
  }
  // An index outside the list returns -1 and leaves d untouched.
  int32_t GetParameterDescription(int32_t p, CgFXParameterDescription& d) override {
    if (p < 0 || p >= static_cast<int32_t>(m_params.size())) return -1;
    const Param& q = m_params[static_cast<size_t>(p)];
    d.Name = q.name;
    d.Handle = q.handle;
    d.Semantic = q.semantic;
    d.TypeCode = q.type;
    for (int i = 0; i < 4; ++i) d.Dimensions[i] = q.d[i];
    d.ByteSize = q.byte_size;
    return 0;
  }
  // memset keeps the handle's low byte, so every byte read shows which handle was read; a binder
  // for handle 5 starts with bytes of 5.
  void GetValue(int32_t handle, void* destination, int32_t byte_count) override {
    gets.push_back({handle, byte_count});
    memset(destination, handle, static_cast<size_t>(byte_count));
  }
  // The bytes are copied, so tests can check them after the binder's storage changes.
  void SetValue(int32_t handle, const void* source, int32_t byte_count) override {
    const auto* bytes = static_cast<const uint8_t*>(source);
    sets.push_back({handle, std::vector<uint8_t>(bytes, bytes + byte_count)});
  }
  int32_t Begin() override { return 1; }
  void BeginPass(int32_t) override {}
  void End() override {}

  struct Get {
    int32_t handle, bytes;
  };
  struct Set {
    int32_t handle;
    std::vector<uint8_t> bytes;
  };
  // Both logs keep call order, which the tests use to check which handles were read and flushed,
  // and in what order.
  std::vector<Get> gets;
  std::vector<Set> sets;
  bool fail_description = false;

 private:
  std::vector<Param> m_params;
};

// Apart from returning the effect and a fixed file name and class ids, every host method is an
// inert stub.
class FakeEffectImportable : public CgFXEffectImportable {
 public:
  explicit FakeEffectImportable(CgFXEffect* effect) : m_effect(effect) {}
  CgFXEffect* GetCgFXEffect() override { return m_effect; }
  CoreObjectC* create() override { return nullptr; }
  EditableC* create_undo_copy() override { return nullptr; }
  void copy(EditableC*) override {}
  void restore(EditableC*) override {}
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  const char* get_file_name() override { return "fx.cgfx"; }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 1; }
  SuperClassIdC get_super_class_id() override { return SuperClassIdC(SUPER_CLASS_ID); }
  ClassIdC get_class_id() override { return ClassIdC(0x7E57, 0xFF); }
  const char* get_class_name() override { return "test effect"; }
  const char* get_info() override { return "test effect"; }
  void eval_state(int, DeviceContextC*, TimeContextC*) override {}
  int get_duration(TimeContextC*) override { return -1; }
  double get_start_label(TimeContextC*) override { return 0; }
  double get_end_label(TimeContextC*) override { return 0; }
  ClassIdC get_default_effect() override { return ClassIdC(); }

 private:
  CgFXEffect* m_effect;
};

// Answers one file name, only for the effect family.
class OneFileInterface : public ImportInterfaceC {
 public:
  explicit OneFileInterface(FileHandleC* handle) : m_handle(handle) {}
  // The name is logged before any check, so an empty log proves the state asked for nothing.
  FileHandleC* request_file(const char* name, SuperClassIdC super_class, ClassIdC) override {
    requests.push_back(name);
    if (super_class.get_id() != CgFXEffectImportable::SUPER_CLASS_ID) return nullptr;
    return std::string(name) == "fx.cgfx" ? m_handle : nullptr;
  }
  int add_importable(ImportableC*, int) override { return 0; }
  std::vector<std::string> requests;

 private:
  FileHandleC* m_handle;
};

// Gives a fixed 4-byte value to every read.
class FixedReader : public ChunkReaderC {
 public:
  explicit FixedReader(int32_t value) : ChunkReaderC(nullptr), m_value(value) {}
  // Only 4-byte reads succeed; any other size gets IO_READ_ERROR.
  int read(void* destination, uint32_t byte_count) override {
    if (byte_count != 4) return IO_READ_ERROR;
    memcpy(destination, &m_value, 4);
    return IO_OK;
  }

 private:
  int32_t m_value;
};

// An effect file set up behind a host context, and a host-linked state that resolved it.
struct Rig {
  // Members start in declaration order, so effect exists before importable takes its address, and
  // handle exists before files stores it.
  explicit Rig(std::vector<Param> params) : effect(std::move(params)), importable(&effect) {
    handle.set_importable(&importable);
    context.ImportInterface = &files;
    state = new CgFXState();
    state->SetName("fx.cgfx");
    state->SetHostLinked(true);
  }
  // Returns 0 once resolved; per the tests, 1 when the state has no name.
  int32_t Resolve() { return state->ResolveHostFiles(&context); }

  FakeEffect effect;
  FakeEffectImportable importable;
  FileHandleC handle;
  OneFileInterface files{&handle};
  HostContext context;
  Pointer<CgFXState> state;
};

// A 4x4 float matrix of type code 3: 16 floats of 4 bytes, 64 bytes.
const Param kWvp4x4 = {"wvp", 0, "WorldViewProjection", 3, {4, 4, 0, 0}, 64};

}  // namespace

TEST(CgFXState, BinderArrayFollowsTheLargestHandle) {
  Rig rig({kWvp4x4, {"w", 5, "world", 3, {1, 0, 0, 0}, 4}});
  EXPECT_EQ(rig.Resolve(), 0);
  EXPECT_EQ(rig.state->GetEffectFile(), &rig.handle);
  EXPECT_EQ(rig.state->GetEffect(), &rig.effect);
  // Handles 0 and 5 give an array of 5 + 1 = 6 slots; slots 1 to 4 stay null.
  ASSERT_EQ(rig.state->GetBinderCount(), 6);
  int held = 0;
  for (int i = 0; i < 6; ++i) held += rig.state->GetBinder(i) ? 1 : 0;
  EXPECT_EQ(held, 2);
  EXPECT_NE(rig.state->GetBinder(5), nullptr);
  // The semantic must match exactly: "world" binds nothing.
  EXPECT_EQ(rig.state->GetSemanticParameter(CgFXState::WORLD), -1);
  EXPECT_EQ(rig.state->GetSemanticParameter(CgFXState::WORLD_VIEW_PROJECTION), 0);
  // Each binder starts from the effect's value.
  EXPECT_EQ(static_cast<uint8_t*>(rig.state->GetKeyedValue(5))[0], 5);
  EXPECT_EQ(rig.state->GetKeyedValue(5), rig.state->GetBinder(5)->GetValue());
  // A slot with no binder and an index outside 0 to 5 both give null.
  EXPECT_EQ(rig.state->GetKeyedValue(1), nullptr);
  EXPECT_EQ(rig.state->GetKeyedValue(6), nullptr);
  EXPECT_EQ(rig.state->GetKeyedValue(-1), nullptr);
  // The binder's whole storage may be written.
  EXPECT_EQ(rig.state->DescribeKeyedValue(5).Address, rig.state->GetBinder(5)->GetValue());
  EXPECT_EQ(rig.state->DescribeKeyedValue(5).Width,
            static_cast<uint32_t>(rig.state->GetBinder(5)->GetCapacity()));
  EXPECT_EQ(rig.state->DescribeKeyedValue(6).Address, nullptr);
}

TEST(CgFXState, SemanticMatricesAreWrittenAndFlushedOnce) {
  Rig rig({kWvp4x4,
           {"f", 1, "World", 3, {1, 0, 0, 0}, 4},
           {"eye", 2, "EyePos", 3, {4, 0, 0, 0}, 16},
           {"vit", 3, "ViewIT", 3, {4, 4, 0, 0}, 64}});
  rig.Resolve();
  HostContext frame;
  // World: a translation by (1, 0, 0); view: scale by 2; projection: identity.
  Matrix4f world = Matrix4f::IDENTITY;
  world.m[0][3] = 1.0f;
  Matrix4f view = Matrix4f::IDENTITY;
  view.m[0][0] = view.m[1][1] = view.m[2][2] = 2.0f;
  frame.SetShaderMatrix(HostContext::MATRIX_WORLD, world);
  frame.SetShaderMatrix(HostContext::MATRIX_VIEW, view);
  frame.SetShaderMatrix(HostContext::MATRIX_PROJECTION, Matrix4f::IDENTITY);
  frame.SetCameraPosition(Vector3f(7, 8, 9));

  // WVP = P * V * W = scale(2) * translate(1, 0, 0); its top row is (2, 0, 0, 2), with x
  // translation 2 * 1 = 2.
  rig.state->UpdateSemanticParameters(&frame);
  const float* wvp = static_cast<const float*>(rig.state->GetKeyedValue(0));
  // Row-major: index 3 is the translation in row 0, not column 0.
  const float expected[16] = {2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(wvp[i], expected[i]) << i;
  // ViewIT of a uniform scale by 2: diag(0.5, 0.5, 0.5, 1).
  const float* vit = static_cast<const float*>(rig.state->GetKeyedValue(3));
  EXPECT_EQ(vit[0], 0.5f);
  EXPECT_EQ(vit[5], 0.5f);
  EXPECT_EQ(vit[15], 1.0f);
  const float* eye = static_cast<const float*>(rig.state->GetKeyedValue(2));
  EXPECT_EQ(eye[0], 7.0f);
  // The eye position is stored as (7, 8, 9, 1).
  EXPECT_EQ(eye[3], 1.0f);
  // A scalar with a matrix semantic has no room for the matrix and is left alone.
  EXPECT_FALSE(rig.state->GetBinder(1)->Changed);
  Rig scalar({{"f", 0, "WorldViewProjection", 3, {1, 0, 0, 0}, 4}});
  scalar.Resolve();
  scalar.state->UpdateSemanticParameters(&frame);
  EXPECT_FALSE(scalar.state->GetBinder(0)->Changed);

  // Only binders marked Changed are sent, in handle order 0, 2, 3, each at its full width. The
  // flush clears the marks, so a second flush sends nothing.
  rig.state->FlushParameters();
  ASSERT_EQ(rig.effect.sets.size(), 3u);
  EXPECT_EQ(rig.effect.sets[0].handle, 0);
  EXPECT_EQ(rig.effect.sets[0].bytes.size(), 64u);
  EXPECT_EQ(rig.effect.sets[1].handle, 2);
  EXPECT_EQ(rig.effect.sets[2].handle, 3);
  rig.state->FlushParameters();
  EXPECT_EQ(rig.effect.sets.size(), 3u);
}

TEST(CgFXState, UnsupportedParametersGetNoBinder) {
  // Rejected here are type code 9, a 3x2 shape, and handles 100000 and -3; only "ok" at handle 2
  // gets a binder.
  Rig rig({{"bad type", 0, nullptr, 9, {1, 0, 0, 0}, 4},
           {"bad shape", 1, nullptr, 3, {3, 2, 0, 0}, 24},
           {"big handle", 100000, nullptr, 3, {1, 0, 0, 0}, 4},
           {"negative handle", -3, nullptr, 3, {1, 0, 0, 0}, 4},
           {"ok", 2, nullptr, 2, {2, 0, 0, 0}, 8}});
  rig.Resolve();
  // The handles out of range do not size the array.
  ASSERT_EQ(rig.state->GetBinderCount(), 3);
  EXPECT_EQ(rig.state->GetBinder(0), nullptr);
  EXPECT_EQ(rig.state->GetBinder(1), nullptr);
  ASSERT_NE(rig.state->GetBinder(2), nullptr);
  EXPECT_EQ(rig.state->GetKeyedValue(0), nullptr);
  // Rejected parameters are never read from the effect.
  ASSERT_EQ(rig.effect.gets.size(), 1u);
  EXPECT_EQ(rig.effect.gets[0].handle, 2);
}

TEST(CgFXState, ByteSizesAreClampedToTheStorage) {
  // The float4 reads 16 bytes, not its claimed 1000. Type 5 reads its byte size of 10, and a
  // negative byte size becomes 0.
  Rig rig({{"float4 claims more", 0, nullptr, 3, {4, 0, 0, 0}, 1000},
           {"block", 1, nullptr, 5, {1, 0, 0, 0}, 10},
           {"negative block", 2, nullptr, 5, {1, 0, 0, 0}, -8}});
  rig.Resolve();
  ASSERT_EQ(rig.effect.gets.size(), 3u);
  EXPECT_EQ(rig.effect.gets[0].bytes, 16);
  EXPECT_EQ(rig.effect.gets[1].bytes, 10);
  EXPECT_EQ(rig.effect.gets[2].bytes, 0);
  EXPECT_EQ(rig.state->GetBinder(1)->GetCapacity(), 10);
  // Marking the binder by hand shows that the flush also writes the clamped 16 bytes.
  rig.state->GetBinder(0)->Changed = true;
  rig.state->FlushParameters();
  ASSERT_EQ(rig.effect.sets.size(), 1u);
  EXPECT_EQ(rig.effect.sets[0].bytes.size(), 16u);
}

TEST(CgFXState, CapacityOfTypesAndShapes) {
  struct Case {
    int32_t type;
    int32_t d[4];
    int32_t byte_size;
    // -1 means CgFXParamBinder::CapacityOf rejects the description. Type 1 sizes round up to a
    // multiple of four (3 to 4, 9 to 12), while type 5 takes its byte size whatever the dimensions
    // say.
    int32_t expected;
  } cases[] = {
      {1, {1, 0, 0, 0}, 1, 4},   {1, {1, 1, 1, 1}, 1, 4},   {1, {3, 0, 0, 0}, 3, 4},
      {1, {2, 2, 0, 0}, 4, 4},   {1, {3, 3, 0, 0}, 9, 12},  {1, {4, 4, 0, 0}, 16, 16},
      {2, {1, 1, 0, 0}, 4, 4},   {3, {3, 0, 0, 0}, 12, 12}, {4, {4, 0, 0, 0}, 16, 16},
      {6, {2, 2, 0, 0}, 16, 16}, {7, {3, 3, 0, 0}, 36, 36}, {8, {4, 4, 0, 0}, 64, 64},
      {5, {9, 9, 9, 9}, 40, 40}, {3, {5, 0, 0, 0}, 20, -1}, {3, {1, 1, 1, 0}, 4, -1},
      {3, {4, 3, 0, 0}, 48, -1}, {0, {1, 0, 0, 0}, 4, -1},  {9, {1, 0, 0, 0}, 4, -1},
  };
  for (const Case& c : cases) {
    CgFXParameterDescription d;
    d.TypeCode = c.type;
    for (int i = 0; i < 4; ++i) d.Dimensions[i] = c.d[i];
    d.ByteSize = c.byte_size;
    EXPECT_EQ(CgFXParamBinder::CapacityOf(d), c.expected)
        << c.type << " " << c.d[0] << c.d[1] << c.d[2] << c.d[3];
  }
}

// With the flag cleared, resolving returns 0 without a lookup, saving writes no bytes, and loading
// reads nothing and adds no pointer patch.
TEST(CgFXState, HostOperationsNeedTheHostLinkedFlag) {
  Rig rig({kWvp4x4});
  rig.state->SetHostLinked(false);
  EXPECT_EQ(rig.Resolve(), 0);
  EXPECT_EQ(rig.state->GetEffectFile(), nullptr);
  EXPECT_TRUE(rig.files.requests.empty());
  EXPECT_EQ(rig.state->GetEffect(), nullptr);
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  const size_t before = writer.get_bytes().size();
  EXPECT_EQ(rig.state->SaveToHost(writer), 0);
  EXPECT_EQ(writer.get_bytes().size(), before);
  FixedReader reader(3);
  EXPECT_EQ(rig.state->LoadFromHost(reader), 0);
  EXPECT_EQ(reader.get_pointer_patch_count(), 0);

  // Host-linked but unnamed: 1, nothing looked up.
  rig.state->SetHostLinked(true);
  // Named nothing, the state returns 1 before asking the import interface.
  rig.state->SetName(nullptr);
  EXPECT_EQ(rig.Resolve(), 1);
  EXPECT_TRUE(rig.files.requests.empty());
}

TEST(CgFXState, SaveAndLoadTheEffectFileIndex) {
  Rig rig({kWvp4x4});
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  // start marks where the state's bytes begin inside the open chunk.
  writer.begin_chunk(1, 1);
  const size_t start = writer.get_bytes().size();
  // Without an effect file: -1.
  EXPECT_EQ(rig.state->SaveToHost(writer), IO_OK);
  std::vector<uint8_t> bytes(writer.get_bytes().begin() + static_cast<long>(start),
                             writer.get_bytes().end());
  // With no effect file, the saved index is -1 as a little-endian int32.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  rig.Resolve();
  // After resolving, the saved value is the file handle's host value, 7.
  rig.handle.set_host_value(7);
  EXPECT_EQ(rig.state->SaveToHost(writer), IO_OK);
  const std::vector<uint8_t>& all = writer.get_bytes();
  EXPECT_EQ(std::vector<uint8_t>(all.end() - 4, all.end()), (std::vector<uint8_t>{7, 0, 0, 0}));

  // Loading leaves the file to the loader's patch; binding waits for it.
  Pointer<CgFXState> loaded(new CgFXState());
  loaded->SetHostLinked(true);
  FixedReader reader(3);
  // Loading reads the index 3 and registers a pointer patch for it; the file stays unset and no
  // binders are built until the loader writes the pointer.
  EXPECT_EQ(loaded->LoadFromHost(reader), IO_OK);
  ASSERT_EQ(reader.get_pointer_patch_count(), 1);
  EXPECT_EQ(reader.get_pointer_patch_index(0), 3);
  EXPECT_EQ(loaded->GetBinderCount(), 0);
  *static_cast<FileHandleC**>(reader.get_pointer_patch_address(0)) = &rig.handle;
  EXPECT_EQ(loaded->GetEffectFile(), &rig.handle);
  std::vector<FileHandleC*> files;
  loaded->CollectHostFiles(files);
  EXPECT_EQ(files, std::vector<FileHandleC*>{&rig.handle});
  // An index of -1 registers no patch, so the file stays null.
  FixedReader none(-1);
  Pointer<CgFXState> unpatched(new CgFXState());
  unpatched->SetHostLinked(true);
  unpatched->LoadFromHost(none);
  EXPECT_EQ(none.get_pointer_patch_count(), 0);
}

TEST(CgFXState, NoEffectMeansNoBindersAndTheRendererIgnoresIt) {
  Rig rig({kWvp4x4});
  // A failed description leaves the state with no binders, so no semantic has a parameter.
  rig.effect.fail_description = true;
  rig.Resolve();
  EXPECT_EQ(rig.state->GetBinderCount(), 0);
  EXPECT_EQ(rig.state->GetSemanticParameter(CgFXState::WORLD_VIEW_PROJECTION), -1);

  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Renderer::StateArray states;
  // The default render states include a CgFX state with no effect.
  for (int32_t t = 0; t < RenderState::TYPE_COUNT; ++t) states[t] = DefaultRenderStates[t];
  // The default state has no effect: the renderer does not accept it.
  renderer->ApplyRenderStates(states);
  // The renderer is still called with it but keeps no current CgFX state.
  EXPECT_EQ(renderer->ArgumentsOf("SetCgFXState").size(), 1u);
  EXPECT_EQ(renderer->CurrentCgFXState, nullptr);

  Rig working({kWvp4x4});
  working.Resolve();
  states[RenderState::CGFX] = working.state.Get();
  // A state that resolved an effect is accepted and becomes current.
  renderer->ApplyRenderStates(states);
  EXPECT_EQ(renderer->CurrentCgFXState, working.state.Get());
}
