#pragma once

// Runtime stand-ins for the image and texture tests: an image importable that records how it
// is used, an import interface that serves one file handle by name, and a host record with a
// time context and an exposed-parameter container, pushed for the length of a test.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/host_context.h"
#include "runtime/class_id.h"
#include "runtime/image_importable.h"
#include "runtime/import_interface.h"
#include "runtime/time_context.h"

class FileHandleC;

namespace zel_test {

// An image importable of a chosen class id and pixel size that logs its evaluations and binds.
class FakeImageImportable : public ImageImportableC {
 public:
  FakeImageImportable(ClassIdC class_id, int width, int height)
      : m_class_id(class_id), m_width(width), m_height(height) {}

  CoreObjectC* create() override { return nullptr; }
  EditableC* create_undo_copy() override { return nullptr; }
  void copy(EditableC*) override {}
  void restore(EditableC*) override {}
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  const char* get_file_name() override { return "fake"; }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 0; }
  ClassIdC get_class_id() override { return m_class_id; }
  const char* get_class_name() override { return "fake"; }
  const char* get_info() override { return "fake"; }
  // Records the time and, with a current context, the depths of both matrix stacks.
  void eval_state(int time, DeviceContextC*, TimeContextC*) override;
  int get_duration(TimeContextC*) override { return -1; }
  double get_start_label(TimeContextC*) override { return 0.0; }
  double get_end_label(TimeContextC*) override { return 0.0; }
  ClassIdC get_default_effect() override { return ClassIdC(); }
  float get_width() override { return static_cast<float>(m_width); }
  float get_height() override { return static_cast<float>(m_height); }
  int get_data_width() override { return m_width; }
  int get_data_height() override { return m_height; }
  int get_data_pitch() override { return m_width * 4; }
  int get_data_bpp() override { return 32; }
  void* get_data() override { return nullptr; }
  void bind_texture(DeviceInterfaceC*, int flags) override { bind_flags.push_back(flags); }

  std::vector<int> eval_times;
  // Modelview and projection stack depths at each evaluation (when measured).
  std::vector<int> modelview_depths;
  std::vector<int> projection_depths;
  bool measure_stacks = false;
  std::vector<int> bind_flags;

 private:
  ClassIdC m_class_id;
  int m_width;
  int m_height;
};

// Serves `handle` for `name` (null for any other name) and logs every request.
class FakeImportInterface : public ImportInterfaceC {
 public:
  struct Request {
    std::string name;
    uint32_t super_class;
    ClassIdC class_filter;
  };

  FileHandleC* request_file(const char* file_name, SuperClassIdC super_class_filter,
                            ClassIdC class_filter) override;
  int add_importable(ImportableC*, int) override { return 0; }

  std::string name;
  FileHandleC* handle = nullptr;
  std::vector<Request> requests;
};

// A frame record at 256 ticks per second with an exposed-parameter container and an import
// interface, on top of the host-context stack while the object lives.
class PushedHost {
 public:
  PushedHost();
  ~PushedHost();
  PushedHost(const PushedHost&) = delete;
  PushedHost& operator=(const PushedHost&) = delete;

  TimeContextC time_context{60, 1, 0};
  zel::ExposedParamContainer params;
  FakeImportInterface imports;
  zel::HostContext context;
};

}  // namespace zel_test
