/*
 * Declares a test image importable that hands an in-memory pixel buffer to whatever reads it and
 * answers its other duties with fixed or empty values. It also declares a PixelHost that keeps a
 * frame-mode host context pushed for as long as it lives. ImageOf links a new scene image to an
 * importable through a file handle the host owns, so the image's file parameter reaches those
 * pixels.
 */
#pragma once

// An image importable that serves RGBA pixels of its own, and a host record on the
// host-context stack whose exposed parameters let a scene image reach it.

#include <cstdint>
#include <vector>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/image.h"
#include "runtime/file_handle.h"
#include "runtime/image_importable.h"
#include "runtime/time_context.h"

namespace effects_test {

class PixelImageImportable : public ImageImportableC {
 public:
  // Takes the pixel bytes by value and moves them in; bpp is only reported back and does not
  // change how the buffer is laid out.
  PixelImageImportable(int width, int height, std::vector<uint8_t> pixels, int bpp = 32)
      : m_width(width), m_height(height), m_bpp(bpp), m_pixels(std::move(pixels)) {}

  CoreObjectC* create() override { return nullptr; }
  EditableC* create_undo_copy() override { return nullptr; }
  void copy(EditableC*) override {}
  void restore(EditableC*) override {}
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  const char* get_file_name() override { return "pixels"; }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 0; }
  ClassIdC get_class_id() override { return ClassIdC(0, 12); }
  const char* get_class_name() override { return "pixels"; }
  const char* get_info() override { return "pixels"; }
  void eval_state(int, DeviceContextC*, TimeContextC*) override {}
  int get_duration(TimeContextC*) override { return -1; }
  double get_start_label(TimeContextC*) override { return 0.0; }
  double get_end_label(TimeContextC*) override { return 0.0; }
  ClassIdC get_default_effect() override { return ClassIdC(); }
  float get_width() override { return static_cast<float>(m_width); }
  float get_height() override { return static_cast<float>(m_height); }
  int get_data_width() override { return m_width; }
  int get_data_height() override { return m_height; }
  // Rows are taken as packed at four bytes a pixel whatever bpp is, so a 3-wide image has pitch
  // 12.
  int get_data_pitch() override { return m_width * 4; }
  int get_data_bpp() override { return m_bpp; }
  // An empty buffer is reported as null data rather than as a pointer to nothing.
  void* get_data() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  void bind_texture(DeviceInterfaceC*, int) override {}

 private:
  int m_width;
  int m_height;
  int m_bpp;
  std::vector<uint8_t> m_pixels;
};

// Pushed while it lives; ImageOf makes a host-linked image whose file is `importable`.
class PixelHost {
 public:
  PixelHost();
  ~PixelHost();
  PixelHost(const PixelHost&) = delete;
  PixelHost& operator=(const PixelHost&) = delete;

  zel::Pointer<zel::Image> ImageOf(ImageImportableC& importable);

 private:
  TimeContextC m_time_context{60, 1, 0};
  zel::ExposedParamContainer m_params;
  zel::HostContext m_context;
  // Each ImageOf call adds one handle here and passes the image a raw pointer to it, so the
  // handles last only as long as the host.
  std::vector<std::unique_ptr<FileHandleC>> m_handles;
};

}  // namespace effects_test
