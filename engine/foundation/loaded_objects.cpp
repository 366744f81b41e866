#include "engine/foundation/loaded_objects.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/foundation/object.h"

namespace zel {

LoadedObjects::LoadedObjects(std::vector<ObjectRef> objects) : m_objects(std::move(objects)) {}

// Released first to last: a chain loaded in order then goes one object at a time.
LoadedObjects::~LoadedObjects() {
  CutLoops();
  for (ObjectRef& object : m_objects) object = nullptr;
}

Object* LoadedObjects::Get(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_objects.size()) return nullptr;
  return m_objects[static_cast<size_t>(index)].Get();
}

void LoadedObjects::CutLoops() {
  // The graph of the counted links that loops can run through, between objects of this load.
  const auto count = static_cast<uint32_t>(m_objects.size());
  std::unordered_map<const Object*, uint32_t> index;
  index.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (m_objects[i]) index.emplace(m_objects[i].Get(), i);
  }
  std::vector<uint32_t> first_link(count + 1, 0);
  std::vector<uint32_t> links;
  std::vector<Object*> listed;
  for (uint32_t i = 0; i < count; ++i) {
    first_link[i] = static_cast<uint32_t>(links.size());
    if (!m_objects[i]) continue;
    listed.clear();
    m_objects[i]->ListLoopLinks(listed);
    for (Object* to : listed) {
      auto found = index.find(to);
      if (found != index.end()) links.push_back(found->second);
    }
  }
  first_link[count] = static_cast<uint32_t>(links.size());

  // Strongly connected parts (Tarjan's method, without recursion): two objects lie on a loop
  // together exactly when they fall in one part, or one object alone links to itself.
  constexpr uint32_t kUnseen = UINT32_MAX;
  std::vector<uint32_t> order(count, kUnseen);
  std::vector<uint32_t> low(count, 0);
  std::vector<uint32_t> part(count, kUnseen);
  std::vector<uint32_t> open;
  std::vector<uint8_t> is_open(count, 0);
  std::vector<std::pair<uint32_t, uint32_t>> path;  // object, next link to follow
  uint32_t visited = 0;
  uint32_t parts = 0;
  auto enter = [&](uint32_t v) {
    order[v] = low[v] = visited++;
    open.push_back(v);
    is_open[v] = 1;
    path.emplace_back(v, first_link[v]);
  };
  for (uint32_t root = 0; root < count; ++root) {
    if (order[root] != kUnseen) continue;
    enter(root);
    while (!path.empty()) {
      const uint32_t v = path.back().first;
      const uint32_t link = path.back().second;
      if (link < first_link[v + 1]) {
        ++path.back().second;
        const uint32_t w = links[link];
        if (order[w] == kUnseen) {
          enter(w);
        } else if (is_open[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back().first] = std::min(low[path.back().first], low[v]);
      if (low[v] != order[v]) continue;
      uint32_t w = 0;
      do {
        w = open.back();
        open.pop_back();
        is_open[w] = 0;
        part[w] = parts;
      } while (w != v);
      ++parts;
    }
  }

  std::vector<uint32_t> part_size(parts, 0);
  for (uint32_t i = 0; i < count; ++i) {
    if (part[i] != kUnseen) ++part_size[part[i]];
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (part[i] == kUnseen) continue;
    bool on_loop = part_size[part[i]] > 1;
    for (uint32_t l = first_link[i]; !on_loop && l < first_link[i + 1]; ++l) {
      on_loop = links[l] == i;
    }
    if (!on_loop) continue;
    // Every object is still held here, so nothing is freed while the links are cut.
    const uint32_t own_part = part[i];
    m_objects[i]->CutLoopLinks([&](const Object* to) {
      auto found = index.find(to);
      return found != index.end() && part[found->second] == own_part;
    });
  }
}

}  // namespace zel
