#include "plugins/scene/ulk_scene_importer.h"

// GLEW before any other OpenGL header: it supplies the entry points beyond OpenGL 1.1.
#include <GL/glew.h>

#include "plugins/scene/opengl_extensions.h"

#include <cstdio>
#include <new>

#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/type_record.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "plugins/scene/scene_tree_window.h"
#include "plugins/scene/ulk_shared_time_context.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/device_context.h"
#include "runtime/opengl_device.h"
#include "runtime/time_context.h"
#include "runtime/vrk_class_ids.h"

namespace {

constexpr uint32_t CHUNK_SETTINGS = 0x1000;
constexpr uint32_t CHUNK_BODY = 0x2000;
constexpr uint32_t CHUNK_VERSION = 104;
// A document string holds at most 65535 bytes; reading into room for that many never
// refuses a stored name that the format allows.
constexpr uint32_t STRING_BUFFER_SIZE = 65536;
constexpr size_t INFO_SIZE = 256;

bool IsNode(const zel::Object* object) {
  return object != nullptr && object->GetTypeRecord().IsDerivedFrom(zel::Node::TYPE);
}

bool IsCameraNode(const zel::Object* object) {
  return object != nullptr && object->GetTypeRecord().IsDerivedFrom(zel::CameraNode::TYPE);
}

// Depth first over the child slots, the root itself not visited. An explicit stack: a stored
// hierarchy is only bounded by the node depth limit, and this walk should not be the one that
// runs out of stack.
template <class Visit>
void WalkChildren(zel::Node* root, Visit visit) {
  if (root == nullptr) return;
  struct Level {
    zel::Node* node;
    int32_t next;
  };
  std::vector<Level> stack{{root, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.node->GetQuantity()) {
      stack.pop_back();
      continue;
    }
    zel::Pointer<zel::Spatial> child = level.node->GetChild(level.next++);
    if (!child) continue;
    visit(child.Get());
    // The parent keeps the child alive, so the raw pointer stays valid during the walk.
    if (IsNode(child.Get())) stack.push_back({static_cast<zel::Node*>(child.Get()), 0});
  }
}

}  // namespace

CoreObjectC* CreateUlkSceneImporter() { return new UlkSceneImporter(); }

UlkSceneImporter::UlkSceneImporter() = default;

UlkSceneImporter::UlkSceneImporter(UlkSceneImporter* source) : ImportableC(source) {}

UlkSceneImporter::~UlkSceneImporter() { ReleaseRoot(); }

CoreObjectC* UlkSceneImporter::create() { return new UlkSceneImporter(); }

EditableC* UlkSceneImporter::create_undo_copy() { return new UlkSceneImporter(this); }

void UlkSceneImporter::copy(EditableC* /*other*/) {}

void UlkSceneImporter::restore(EditableC* other) {
  auto* copy = static_cast<UlkSceneImporter*>(other);
  if (copy == this) return;
  m_file_name = copy->m_file_name;
  m_reference_files = copy->m_reference_files;
  m_timing_value_2 = copy->m_timing_value_2;
  m_first_frame = copy->m_first_frame;
  m_last_frame = copy->m_last_frame;
}

void UlkSceneImporter::ReleaseRoot() {
  // The list and the tree window point into the graph: they go first, then the root, then
  // the objects of its load (which frees the graph).
  if (m_tree_window != nullptr) m_tree_window->Close();
  m_cameras.clear();
  m_root = nullptr;
  m_loaded.reset();
}

bool UlkSceneImporter::TakeRoot(const zel::SceneStream& stream) {
  zel::Object* first = stream.GetTopLevelCount() > 0 ? stream.GetTopLevel(0) : nullptr;
  if (!IsNode(first)) return false;
  m_root = static_cast<zel::Node*>(first);
  m_loaded = stream.GetLoadedObjects();
  return true;
}

bool UlkSceneImporter::load_file(const char* path, ImportInterfaceC* import_interface) {
  zel::InitExtensionEntryPoints();
  ReleaseRoot();
  m_file_name = path != nullptr ? path : "";
  if (path == nullptr) return false;

  zel::SceneStream stream;
  if (!stream.LoadFile(path)) return false;
  if (!TakeRoot(stream)) return false;

  zel::SceneStream scratch;
  scratch.AddTopLevel(m_root.Get());
  {
    zel::HostContext context(import_interface, &UlkSharedTimeContext());
    zel::HostContextScope scope(context);
    scratch.ResolveHostFiles(&context);
    scratch.RegisterTopLevel();
    scratch.FinishImport();
    scratch.ClearRegistered();
  }
  return CollectCameras();
}

int UlkSceneImporter::LoadBody(ChunkReaderC* reader) {
  int32_t size = 0;
  int status = reader->read_i32(size);
  if (status != IO_OK) return status;
  // The size is the document's word: it must fit in what the chunk holds before anything is
  // allocated for it.
  const uint32_t available = reader->get_chunk_size();
  if (size < 0 || available < 4 || static_cast<uint32_t>(size) > available - 4) {
    return IO_READ_ERROR;
  }
  std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
  if (!body) return IO_READ_ERROR;
  status = reader->read(body.get(), static_cast<uint32_t>(size));
  if (status != IO_OK) return status;

  // A later body replaces an earlier one.
  ReleaseRoot();
  zel::SceneStream stream;
  // A body that fails leaves no top-level object, hence no root; the status stays that of
  // the read, as the chunk itself was whole.
  stream.LoadFromMemory(0, size, body.get());
  if (TakeRoot(stream)) {
    zel::SceneStream scratch;
    scratch.AddTopLevel(m_root.Get());
    scratch.RegisterTopLevel();
    scratch.FinishImport();
    scratch.ClearRegistered();
  }
  return status;
}

int UlkSceneImporter::load(ChunkReaderC* reader) {
  ReleaseRoot();
  zel::HostContext context(zel::HostContextMode::LOAD);
  zel::HostContextScope scope(context);

  using Importer = UlkSceneImporter;
  static constexpr ChunkReadC<Importer> CHUNKS[] = {
      {CHUNK_SETTINGS, CHUNK_VERSION,
       [](Importer& importer, ChunkReaderC* reader) {
         std::string name(STRING_BUFFER_SIZE, '\0');
         int result = reader->read_string(name.data(), STRING_BUFFER_SIZE);
         if (result == IO_OK) importer.m_file_name = name.c_str();
         int32_t timing[4] = {};
         for (int32_t& value : timing) {
           if (result == IO_OK) result = reader->read_i32(value);
         }
         if (result == IO_OK) {
           importer.m_frame_rate = timing[0];
           importer.m_timing_value_2 = timing[1];
           importer.m_first_frame = timing[2];
           importer.m_last_frame = timing[3];
         }
         return result;
       }},
      {CHUNK_BODY, CHUNK_VERSION,
       [](Importer& importer, ChunkReaderC* reader) { return importer.LoadBody(reader); }},
  };
  const int status = load_chunk_table(reader, *this, CHUNKS);
  // Whatever the body built before an error stays; the cameras follow the root.
  CollectCameras();
  // The end of the list is the normal way out.
  return ended_well(status);
}

int UlkSceneImporter::save(ChunkWriterC* writer) {
  zel::HostContext context(zel::HostContextMode::SAVE);
  zel::HostContextScope scope(context);

  writer->begin_chunk(CHUNK_SETTINGS, CHUNK_VERSION);
  writer->write_string(m_file_name.substr(0, FILE_NAME_LIMIT).c_str());
  writer->write_i32(m_frame_rate);
  writer->write_i32(m_timing_value_2);
  writer->write_i32(m_first_frame);
  writer->write_i32(m_last_frame);
  writer->end_chunk();

  // The block belongs to this frame; the stream keeps nothing of it.
  std::vector<uint8_t> block;
  zel::SceneStream stream;
  if (m_root) stream.AddTopLevel(m_root.Get());
  if (!stream.SaveToMemory(block)) return IO_WRITE_ERROR;

  writer->begin_chunk(CHUNK_BODY, CHUNK_VERSION);
  writer->write_i32(static_cast<int32_t>(block.size()));
  int status = block.empty() ? IO_OK
                             : writer->write(block.data(), static_cast<uint32_t>(block.size()));
  const int end_status = writer->end_chunk();
  return status != IO_OK ? status : end_status;
}

bool UlkSceneImporter::edit_properties(DeviceContextC* device_context,
                                       TimeContextC* time_context,
                                       ImportInterfaceC* /*import_interface*/) {
  UpdateUlkSharedTimeContext(time_context);
  if (!m_root || device_context == nullptr) return false;
  DeviceInterfaceC* device = device_context->get_device(CLASS_OPENGL_DEVICE);
  if (device == nullptr) return false;

  // Objects that ask for the host context while they describe themselves find a frame.
  zel::HostContext context(dynamic_cast<OpenGLDeviceC*>(device), time_context, device_context);
  context.SetHostTime(0);
  zel::HostContextScope scope(context);
  SceneTreeWindow window;
  if (!window.Open(m_root.Get(), m_file_name.c_str())) return false;
  m_tree_window = &window;
  window.RunModal();
  m_tree_window = nullptr;
  return true;
}

bool UlkSceneImporter::has_properties() { return true; }

int UlkSceneImporter::initialize(int /*reason*/, DeviceContextC* device_context,
                                 TimeContextC* time_context) {
  UpdateUlkSharedTimeContext(time_context);
  zel::InitExtensionEntryPoints();
  zel::SceneStream scratch;
  if (m_root) scratch.AddTopLevel(m_root.Get());
  zel::HostContext context;
  zel::HostContextScope scope(context);
  scratch.RegisterTopLevel();
  // Nothing else makes the containers' buffer objects; they need the OpenGL context, which is
  // current while the OpenGL device is there (the containers ask for it themselves too).
  if (device_context != nullptr && device_context->get_device(CLASS_OPENGL_DEVICE) != nullptr) {
    scratch.CreateBuffers();
  }
  scratch.ClearRegistered();
  return 1;
}

int UlkSceneImporter::get_reference_file_count() {
  m_reference_files.clear();
  if (m_root) {
    zel::SceneStream scratch;
    scratch.AddTopLevel(m_root.Get());
    scratch.CollectHostFiles(m_reference_files);
  }
  return static_cast<int>(m_reference_files.size());
}

FileHandleC* UlkSceneImporter::get_reference_file(int index) {
  if (index < 0 || index >= static_cast<int>(m_reference_files.size())) return nullptr;
  return m_reference_files[static_cast<size_t>(index)];
}

SuperClassIdC UlkSceneImporter::get_super_class_id() { return SUPERCLASS_IMPORT; }

ClassIdC UlkSceneImporter::get_class_id() { return CLASS_ULK_SCENE_IMPORT; }

const char* UlkSceneImporter::get_class_name() { return "VRK ULK Scene"; }

const char* UlkSceneImporter::get_info() {
  static char info[INFO_SIZE];
  int32_t nodes = 0;
  WalkChildren(m_root.Get(), [&nodes](zel::Spatial*) { ++nodes; });
  zel::SceneStream stream;
  if (m_root) stream.AddTopLevel(m_root.Get());
  const double disk = stream.GetDiskSize() / 1024.0;
  const double memory = stream.GetMemorySize() / 1024.0;
  std::snprintf(info, sizeof info, "%d nodes | disk %.2fKB | mem %.2fKB", nodes, disk, memory);
  return info;
}

void UlkSceneImporter::eval_state(int /*time*/, DeviceContextC* /*device_context*/,
                                  TimeContextC* /*time_context*/) {}

int UlkSceneImporter::get_duration(TimeContextC* time_context) {
  UpdateUlkSharedTimeContext(time_context);
  const double frames = static_cast<double>(m_last_frame) - static_cast<double>(m_first_frame);
  const double ticks = UlkSharedTimeContext().frame_to_tick(frames, m_frame_rate);
  // Stored timing words can be anything; keep the answer inside an int.
  if (!(ticks > -2147483648.0)) return INT32_MIN;
  if (!(ticks < 2147483647.0)) return INT32_MAX;
  return static_cast<int>(ticks);
}

double UlkSceneImporter::get_start_label(TimeContextC* time_context) {
  UpdateUlkSharedTimeContext(time_context);
  return m_first_frame;
}

double UlkSceneImporter::get_end_label(TimeContextC* time_context) {
  UpdateUlkSharedTimeContext(time_context);
  return m_last_frame;
}

ClassIdC UlkSceneImporter::get_default_effect() { return CLASS_ULK_PLAYER_EFFECT; }

void UlkSceneImporter::GetTiming(int32_t& frame_rate, int32_t& timing_value_2,
                                 int32_t& first_frame, int32_t& last_frame) {
  frame_rate = m_frame_rate;
  timing_value_2 = m_timing_value_2;
  first_frame = m_first_frame;
  last_frame = m_last_frame;
}

bool UlkSceneImporter::CollectCameras() {
  m_cameras.clear();
  WalkChildren(m_root.Get(), [this](zel::Spatial* child) {
    if (IsCameraNode(child)) m_cameras.push_back(static_cast<zel::CameraNode*>(child));
  });
  return true;
}

const zel::Pointer<zel::Node>& UlkSceneImporter::GetRoot() { return m_root; }

int32_t UlkSceneImporter::GetCameraCount() { return static_cast<int32_t>(m_cameras.size()); }

zel::CameraNode* UlkSceneImporter::GetCamera(int32_t index) {
  if (index < 0 || index >= GetCameraCount()) return nullptr;
  return m_cameras[static_cast<size_t>(index)];
}
