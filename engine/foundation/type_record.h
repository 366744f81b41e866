#pragma once

#include <string>

namespace zel {

// One static record per engine class: names the class ("Zel" + class name, which is also its
// key in the factory map) and points at the base class's record, so derivation tests need no
// language-level type information.
class TypeRecord {
 public:
  // The base is only stored, never read here, so a record may be built before its base.
  TypeRecord(const char* class_name, const TypeRecord* base);
  TypeRecord(const TypeRecord&) = delete;
  TypeRecord& operator=(const TypeRecord&) = delete;

  const char* GetName() const { return Name.c_str(); }
  const TypeRecord* GetBase() const { return Base; }
  // True when this record is `other` or has it somewhere on its Base chain.
  bool IsDerivedFrom(const TypeRecord& other) const;

  const TypeRecord* Base;
  std::string Name;
};

}  // namespace zel
