/*
 * Gives an importable its default answers: it imports and creates nothing, has no settings or
 * reference files, and equals another importable of the same class with the same file name.
 */
#include "runtime/importable.h"

#include <cstring>

bool ImportableC::load_file(const char*, ImportInterfaceC*) { return false; }

bool ImportableC::create_file(int) { return false; }

bool ImportableC::edit_properties(DeviceContextC*, TimeContextC*, ImportInterfaceC*) {
  return true;
}

bool ImportableC::has_properties() { return false; }

void ImportableC::reserved(int, int, int, int) {}

int ImportableC::get_reference_file_count() { return 0; }

FileHandleC* ImportableC::get_reference_file(int) { return nullptr; }

bool ImportableC::equals(ImportableC* other) {
  if (other == nullptr || get_class_id() != other->get_class_id()) return false;
  const char* mine = get_file_name();
  const char* theirs = other->get_file_name();
  // A null file name compares as empty.
  return std::strcmp(mine != nullptr ? mine : "", theirs != nullptr ? theirs : "") == 0;
}
