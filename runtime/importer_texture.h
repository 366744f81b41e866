#pragma once

class DeviceInterfaceC;

// An image importable that keeps one uploaded, mipmapped texture of its own. The scene graph's
// images bind it through this interface, so that they reach an importer's pixels without
// knowing the module that defines it; binding leaves the texture's filter and wrap alone.
class ImporterTextureC {
 public:
  // Binds the texture (uploading it first when there is none; uploaded then says so) and
  // returns its name, 0 when nothing could be uploaded. Filter and wrap stay as they are.
  virtual unsigned int BindTextureOnly(DeviceInterfaceC* device, bool& uploaded) = 0;

 protected:
  // Never deleted through this interface: the importable's own owner releases it.
  ~ImporterTextureC() = default;
};
