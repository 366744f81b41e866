#pragma once

#include "runtime/class_id.h"
#include "runtime/editable.h"

class DeviceContextC;
class FileHandleC;
class ImportInterfaceC;
class TimeContextC;

// Base of the content of an imported file (an image, a nested scene, a 3D scene). The
// file list owns importables; effects reach them through file handles. Plug-in classes
// derive from this in their own modules, so the order of the virtual operations is part
// of the module interface.
class ImportableC : public EditableC {
 public:
  ImportableC() = default;
  explicit ImportableC(ImportableC* source) : EditableC(source) {}
  ~ImportableC() override = default;

  // The imported file's name as stored.
  virtual const char* get_file_name() = 0;
  // Imports a file from disk; the base imports nothing.
  virtual bool load_file(const char* path, ImportInterfaceC* import_interface);
  // Makes new empty content; the base makes none.
  virtual bool create_file(int argument);
  // Opens the importable's own settings; the base has none and answers true.
  virtual bool edit_properties(DeviceContextC* device_context, TimeContextC* time_context,
                               ImportInterfaceC* import_interface);
  virtual bool has_properties();
  // Prepares the content (textures, scene graphs) before playback.
  virtual int initialize(int reason, DeviceContextC* device_context,
                         TimeContextC* time_context) = 0;
  // Does nothing in every class; keeps its slot.
  virtual void reserved(int a, int b, int c, int d);
  virtual int get_reference_file_count();
  virtual FileHandleC* get_reference_file(int index);
  virtual SuperClassIdC get_super_class_id() = 0;
  virtual ClassIdC get_class_id() = 0;
  virtual const char* get_class_name() = 0;
  // A one-line description of the content.
  virtual const char* get_info() = 0;
  // Prepares the content for the frame being drawn.
  virtual void eval_state(int time, DeviceContextC* device_context,
                          TimeContextC* time_context) = 0;
  // Length in ticks; -1 for content without length.
  virtual int get_duration(TimeContextC* time_context) = 0;
  virtual double get_start_label(TimeContextC* time_context) = 0;
  virtual double get_end_label(TimeContextC* time_context) = 0;
  // The class of the effect that shows this content by default.
  virtual ClassIdC get_default_effect() = 0;
  // Same class id (both words) and byte-equal file names.
  virtual bool equals(ImportableC* other);
};
