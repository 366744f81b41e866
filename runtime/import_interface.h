#pragma once

#include "runtime/class_id.h"

class FileHandleC;
class ImportableC;

// What an editing host offers an importable while it imports a file or edits its
// settings. The player imports nothing and has no implementation; the slot order is part
// of the module interface.
class ImportInterfaceC {
 public:
  virtual ~ImportInterfaceC() = default;
  // A file the content refers to, restricted by the two filters; null when there is none.
  virtual FileHandleC* request_file(const char* file_name, SuperClassIdC super_class_filter,
                                    ClassIdC class_filter) = 0;
  // Hands a new importable to the host (which adds it to its document).
  virtual int add_importable(ImportableC* importable, int mode) = 0;
};
