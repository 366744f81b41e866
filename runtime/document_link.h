#pragma once

class DeviceContextC;
class FileListC;
class SceneC;

// What the player hands to every device window it creates, so that a device can initialise
// the document's effects and files again (after it lost its drawing context, say). It points
// at the player's document and owns none of it. The order of the virtual operations is part
// of the device-driver interface.
class DocumentLinkC {
 public:
  DocumentLinkC() = default;
  DocumentLinkC(const DocumentLinkC&) = delete;
  DocumentLinkC& operator=(const DocumentLinkC&) = delete;
  virtual ~DocumentLinkC() = default;

  virtual void set_scene(SceneC* scene);
  virtual void set_file_list(FileListC* file_list);
  virtual void set_device_context(DeviceContextC* device_context);
  // With scene, file list and device context all set: initialises every effect of the scene
  // and then every importable of the file list with the reason code, under a time context
  // made from the scene for this walk. Does nothing while one of the three is missing.
  virtual void initialize(int reason);

  SceneC* get_scene() const { return m_scene; }
  FileListC* get_file_list() const { return m_file_list; }
  DeviceContextC* get_device_context() const { return m_device_context; }

 private:
  SceneC* m_scene = nullptr;
  FileListC* m_file_list = nullptr;
  DeviceContextC* m_device_context = nullptr;
};
