#pragma once

#include <cstdint>

#include "engine/foundation/object.h"

class FileHandleC;

namespace zel {

class HostContext;

// A scene-graph image holds no pixels: it names an image file of the runtime (its name) and
// binds that file's texture while a frame is drawn. The file is found through the runtime
// parameter "Image" that the image puts into the scene effect's exposed parameters under its
// ID, so the host can animate or exchange it. An image whose host-linked flag is clear binds
// nothing. Its stream record is the Object part alone.
class Image : public Object {
 public:
  static const TypeRecord TYPE;

  // What GetType reports and the text tree prints.
  enum ImageType : int32_t { NONE = 0, RGBA4444 = 1, RGB888 = 2, RGBA5551 = 3, RGBA8888 = 4 };

  // Host-linked, host time 0, no file handle.
  Image();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  // Images keep nothing in host chunks: 0.
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  // Looks the image's file up by name among the host's image importables; 0.
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  // Images are bound through their textures (Texture::BindHostParameters): 0.
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~Image() override;

 public:
  // Own virtual operations, after Object's.
  // Makes the image's texture the current texture: 0 when bound (uploaded: the texture was
  // created by this bind; importer_texture: the group's own importer texture, which carries
  // mipmaps), 1 when the image is not host-linked, 2 when no host context, file or importable
  // is there. On 1 and 2 no OpenGL state changes and the out-arguments keep their values.
  virtual int32_t Bind(bool& uploaded, bool& importer_texture);
  // Puts a new file parameter "Image" for the image's file into group `group_id` of the
  // context's exposed parameters under the key pair (ID, 0). False without exposed parameters,
  // for an image that is not host-linked, or when the parameter cannot be made.
  virtual bool CreateFileParameter(HostContext* context, int32_t group_id);
  // Runs the image's controllers, then takes the host time (ticks) of the current host context.
  virtual void UpdateControllers(float time);

  ImageType GetType() const;
  // The pixel size of the runtime image behind the image's parameter: 0 when not host-linked,
  // 1 when there is no parameter, file or importable.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // The runtime image's bits per pixel / 8: 0 when not host-linked or without a file, 1 when
  // the file gives no image.
  int32_t GetBytesPerPixel() const;
  // The runtime image's pixels, GetWidth() pixels a row (owned by the image file); null when
  // not host-linked or without a file or image.
  const uint8_t* GetPixelData() const;

  int32_t GetHostTime() const { return m_host_time; }
  void SetHostTime(int32_t ticks) { m_host_time = ticks; }
  // The file handle last found for the image (belongs to the host's file list).
  FileHandleC* GetFileHandle() const { return m_file_handle; }
  void SetFileHandle(FileHandleC* handle) { m_file_handle = handle; }

  // Enters "ZelImage" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  int32_t m_host_time = 0;
  FileHandleC* m_file_handle = nullptr;  // not owned
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_image_registered = Image::RegisterStreamFactory();
}  // namespace

}  // namespace zel
