/*
 * Builds each record's prefixed name and tests derivation by walking the Base chain up from this
 * record.
 */
#include "engine/foundation/type_record.h"

namespace zel {

TypeRecord::TypeRecord(const char* class_name, const TypeRecord* base)
    : Base(base), Name(std::string("Zel") + (class_name ? class_name : "")) {}

bool TypeRecord::IsDerivedFrom(const TypeRecord& other) const {
  for (const TypeRecord* r = this; r; r = r->Base) {
    if (r == &other) return true;
  }
  return false;
}

}  // namespace zel
