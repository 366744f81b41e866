/*
 * Keeps a layer's name, flags, scene, effects and time segment, and moves them through undo copies
 * and file chunks. Save writes one layer chunk with the name, the flags and the time segment, then
 * one effect chunk for each non-null effect in reverse order. Load reads these through a chunk
 * table, creates each effect from the class registry by its id and inserts it at the front, so the
 * saved order returns. Copy clones the effects, while restore takes the other layer's pointers as
 * they are. Only a layer that is not an undo copy releases what it holds.
 */
#include "runtime/layer.h"

#include <cstdio>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/class_desc.h"
#include "runtime/class_registry.h"
#include "runtime/effect.h"
#include "runtime/time_segment.h"
#include "runtime/undo.h"

namespace {

constexpr uint32_t CHUNK_LAYER = 0x1000;
constexpr uint32_t CHUNK_EFFECT = 0x2000;
// Longer names are cut on save, and the load buffers hold this many characters plus the
// terminator.
constexpr uint32_t NAME_LIMIT = 255;

}  // namespace

LayerC::LayerC(SceneC* scene) : m_time_segment(new TimeSegmentC()), m_scene(scene) {}

LayerC::LayerC(LayerC* source) : EditableC(source) {}

LayerC::~LayerC() {
  // An undo copy shares its effect and time segment pointers with a live layer, so releasing them
  // here would free objects still in use.
  if (is_undo_copy()) return;
  release_effects();
  release_object(m_time_segment);
}

void LayerC::release_effects() {
  for (EffectC* effect : m_effects) release_object(effect);
  m_effects.clear();
}

LayerC* LayerC::create(SceneC* scene) { return new LayerC(scene); }

CoreObjectC* LayerC::create() { return new LayerC(static_cast<SceneC*>(nullptr)); }

EditableC* LayerC::create_undo_copy() { return new LayerC(this); }

void LayerC::copy(EditableC* other) {
  auto* layer = static_cast<LayerC*>(other);
  // Copying from itself would release the effects before they could be cloned.
  if (layer == this) return;
  m_name = layer->m_name;
  m_flags = layer->m_flags;
  m_scene = layer->m_scene;
  // An undo copy's list holds pointers that belong to another layer, so it is emptied without
  // releasing them.
  if (is_undo_copy()) {
    m_effects.clear();
  } else {
    release_effects();
  }
  for (EffectC* effect : layer->m_effects) {
    // A null entry stays null, so the indices still match the source's.
    auto* clone = effect != nullptr ? static_cast<EffectC*>(effect->clone()) : nullptr;
    if (clone != nullptr) clone->set_parent(this);
    m_effects.push_back(clone);
  }
  // The other segment's contents are copied into this layer's own segment object, which is kept.
  if (m_time_segment != nullptr && layer->m_time_segment != nullptr) {
    m_time_segment->copy(layer->m_time_segment);
  }
}

void LayerC::restore(EditableC* other) {
  auto* layer = static_cast<LayerC*>(other);
  m_name = layer->m_name;
  m_flags = layer->m_flags;
  m_scene = layer->m_scene;
  // After this the layer and the undo copy share the same effects and time segment, which is why
  // an undo copy's destructor releases nothing.
  m_effects = layer->m_effects;
  m_time_segment = layer->m_time_segment;
}

int LayerC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_LAYER, 1);
  // For example, a 300-character name is saved as its first 255 characters.
  writer->write_string(m_name.substr(0, NAME_LIMIT).c_str());
  writer->write_u32(m_flags);
  if (m_time_segment != nullptr) m_time_segment->save(writer);
  // This status is answered only when no effect chunk follows; otherwise the last effect chunk's
  // status replaces it.
  int status = writer->end_chunk();
  // Last to first: the load inserts each effect at the front, which restores the order.
  for (auto it = m_effects.rbegin(); it != m_effects.rend(); ++it) {
    EffectC* effect = *it;
    // A null effect writes no chunk, so a reloaded layer has fewer entries than before.
    if (effect == nullptr) continue;
    const ClassIdC class_id = effect->get_class_id();
    const char* class_name = effect->get_class_name();
    writer->begin_chunk(CHUNK_EFFECT, 1);
    writer->write_u32(class_id.get_id_a());
    writer->write_u32(class_id.get_id_b());
    writer->write_string(std::string(class_name != nullptr ? class_name : "").substr(0, NAME_LIMIT).c_str());
    effect->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

int LayerC::load_effect(ChunkReaderC* reader) {
  uint32_t id_a = 0;
  uint32_t id_b = 0;
  char class_name[NAME_LIMIT + 1] = {};
  int status = reader->read_u32(id_a);
  if (status == IO_OK) status = reader->read_u32(id_b);
  if (status == IO_OK) status = reader->read_string(class_name, sizeof(class_name));
  if (status != IO_OK) return status;

  // Only a class of the effect family is taken as an effect: another class stored under
  // an effect's id would be used through the wrong interface.
  const ClassIdC class_id(id_a, id_b);
  ClassRegistryC* factory = reader->get_factory();
  // With no factory or an unknown id, desc stays null and the effect is reported below as one that
  // cannot be created.
  PluginClass::ClassDescC* desc = factory != nullptr ? factory->find_class(class_id) : nullptr;
  EffectC* effect = nullptr;
  if (desc != nullptr && desc->get_super_class_id() == SUPERCLASS_EFFECT) {
    effect = static_cast<EffectC*>(desc->create());
  }
  if (effect == nullptr) {
    char id_text[64];
    std::snprintf(id_text, sizeof(id_text), " (0x%08x, 0x%08x)", id_a, id_b);
    const std::string text = std::string("Load Layer: Effect ") + class_name + id_text +
                             "cannot be created. Propably missing DLL.";
    reader->add_error(text.c_str());
    // The message goes to the reader's error list, and the read error ends this chunk without
    // reading the effect's data.
    return IO_READ_ERROR;
  }
  status = effect->load(reader);
  // Kept also when its load failed: it may have recorded pointer patches, which must
  // point into a live object.
  add_effect(effect);
  return status;
}

int LayerC::load(ChunkReaderC* reader) {
  // Each entry pairs a chunk id and version with the lambda that reads that chunk into the layer;
  // load_chunk_table runs the lambdas and its result passes through ended_well.
  static constexpr ChunkReadC<LayerC> CHUNKS[] = {
      {CHUNK_LAYER, 1,
       [](LayerC& layer, ChunkReaderC* reader) {
         char name[NAME_LIMIT + 1] = {};
         uint32_t flags = 0;
         int result = reader->read_string(name, sizeof(name));
         if (result == IO_OK) result = reader->read_u32(flags);
         if (result == IO_OK) {
           layer.m_name = name;
           layer.m_flags = flags;
           // The time segment is read inside the layer chunk, matching save, which writes it
           // before closing that chunk.
           if (layer.m_time_segment != nullptr) result = layer.m_time_segment->load(reader);
         }
         return result;
       }},
      {CHUNK_EFFECT, 1,
       [](LayerC& layer, ChunkReaderC* reader) { return layer.load_effect(reader); }},
  };
  return ended_well(load_chunk_table(reader, *this, CHUNKS));
}

int LayerC::add_effect(EffectC* effect) {
  if (m_undo != nullptr) m_undo->record_object(effect, UNDO_ADDED);
  // Saved as C, B, A, the effects load as C, then B C, then A B C.
  m_effects.insert(m_effects.begin(), effect);
  if (effect != nullptr) effect->set_parent(this);
  return static_cast<int>(m_effects.size()) - 1;
}

EffectC* LayerC::get_effect(int index) const {
  if (index < 0 || index >= static_cast<int>(m_effects.size())) return nullptr;
  return m_effects[index];
}
