#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/editable.h"

class EffectC;
class SceneC;
class TimeSegmentC;

// Flags of a new layer.
constexpr uint32_t LAYER_DEFAULT_FLAGS = 0x14;

// A named group of effects with its own time segment. Index 0 is the first effect of the
// list; the layer owns its effects and time segment (an undo copy owns none).
class LayerC : public EditableC {
 public:
  // A layer of scene (may be null) with an empty time segment.
  explicit LayerC(SceneC* scene = nullptr);
  explicit LayerC(LayerC* source);
  ~LayerC() override;

  // A new layer of scene, owned by the caller.
  static LayerC* create(SceneC* scene);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  void copy(EditableC* other) override;
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Inserts the effect at the front (taking it over) and returns the new count minus one.
  int add_effect(EffectC* effect);
  int get_effect_count() const { return static_cast<int>(m_effects.size()); }
  // Null outside 0..count-1.
  EffectC* get_effect(int index) const;
  TimeSegmentC* get_time_segment() const { return m_time_segment; }
  const char* get_name() const { return m_name.c_str(); }
  void set_name(const char* name) { m_name = name != nullptr ? name : ""; }
  uint32_t get_flags() const { return m_flags; }
  void set_flags(uint32_t flags) { m_flags = flags; }
  SceneC* get_scene() const { return m_scene; }

 private:
  // Reads one effect chunk: class id, class name, then the effect's own chunks.
  int load_effect(ChunkReaderC* reader);
  void release_effects();

  std::string m_name;
  std::vector<EffectC*> m_effects;
  uint32_t m_flags = LAYER_DEFAULT_FLAGS;
  TimeSegmentC* m_time_segment = nullptr;
  SceneC* m_scene = nullptr;
};
