#include "engine/foundation/factory_map.h"

namespace zel {

namespace {
// A plain pointer, zero before any dynamic initialisation runs, so registrations from any
// unit's static initialiser find a consistent state.
std::map<std::string, FactoryEntry>* g_factory_map = nullptr;
}  // namespace

void FactoryMap::Register(const char* key, const FactoryEntry& entry) {
  if (!key) return;
  if (!g_factory_map) g_factory_map = new std::map<std::string, FactoryEntry>();
  (*g_factory_map)[key] = entry;
}

const FactoryEntry* FactoryMap::Find(const char* key) {
  if (!key || !g_factory_map) return nullptr;
  auto it = g_factory_map->find(key);
  return it == g_factory_map->end() ? nullptr : &it->second;
}

const std::map<std::string, FactoryEntry>* FactoryMap::Get() { return g_factory_map; }

void FactoryMap::Destroy() {
  delete g_factory_map;
  g_factory_map = nullptr;
}

}  // namespace zel
