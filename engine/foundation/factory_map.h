#pragma once

#include <map>
#include <string>

namespace zel {

class Object;
class SceneStream;

// What the factory map holds for one class key.
struct FactoryEntry {
  // Makes a default object of the class and lets it load its record; null for abstract classes.
  Object* (*CreateFromStream)(SceneStream& stream) = nullptr;
  // Makes a default object, or returns null (non-null only for the procedural effect classes).
  Object* (*DefaultCreator)() = nullptr;
};

// Class key -> creation functions, ordered by byte-wise key comparison. The map is created by
// the first registration (whichever unit's static initialisation runs first) and destroyed at
// exit by the exit step that Object's unit registers.
class FactoryMap {
 public:
  // Sets the entry of the key, inserting it or replacing what is there; creates the map first.
  static void Register(const char* key, const FactoryEntry& entry);
  // The entry of the key, or null when the key is absent or the map does not exist.
  static const FactoryEntry* Find(const char* key);
  // The map itself (null before the first registration and after exit).
  static const std::map<std::string, FactoryEntry>* Get();
  // Empties and deletes the map; run once at exit.
  static void Destroy();
};

// The stream factory every concrete class registers: a default object of T loads its record.
template <class T>
Object* CreateFromStreamOf(SceneStream& stream);

// Creation functions of abstract classes and of classes without a default creator.
inline Object* CreateNothingFromStream(SceneStream&) { return nullptr; }
inline Object* CreateNothing() { return nullptr; }

}  // namespace zel
