/*
 * Holds a scene's settings, layers and markers and moves them to and from chunks. save writes
 * settings, stored word and colour, then one chunk per layer and per marker; load dispatches each
 * chunk by id through a table of readers and sorts the markers once the table reports IO_END. An
 * undo copy never releases its layers. copy clones the other scene's layers, while restore only
 * takes its pointers.
 */
#include "runtime/scene.h"

#include <algorithm>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/effect.h"
#include "runtime/layer.h"

namespace {

constexpr uint32_t CHUNK_SETTINGS = 0x1000;
constexpr uint32_t CHUNK_STORED_WORD = 0x1001;
constexpr uint32_t CHUNK_COLOUR = 0x1002;
constexpr uint32_t CHUNK_LAYER = 0x2000;
constexpr uint32_t CHUNK_MARKER = 0x3000;
// save cuts names to this length, and load's buffers hold this many characters plus the
// terminator.
constexpr uint32_t NAME_LIMIT = 255;

// A 10-character name is kept whole; a 300-character one keeps its first 255.
std::string cut(const std::string& text) { return text.substr(0, NAME_LIMIT); }

}  // namespace

SceneC::SceneC() = default;

SceneC::SceneC(SceneC* source) : EditableC(source) {}

SceneC::~SceneC() {
  // An undo copy's layers are not its own to free.
  if (is_undo_copy()) return;
  for (LayerC* layer : m_layers) release_object(layer);
}

CoreObjectC* SceneC::create() { return new SceneC(); }

EditableC* SceneC::create_undo_copy() { return new SceneC(this); }

void SceneC::copy_fields(const SceneC& other) {
  m_name = other.m_name;
  m_tempo = other.m_tempo;
  m_timing_word = other.m_timing_word;
  m_second_timing_word = other.m_second_timing_word;
  m_beat_division = other.m_beat_division;
  m_length = other.m_length;
  m_width = other.m_width;
  m_height = other.m_height;
  m_markers = other.m_markers;
  m_stored_word = other.m_stored_word;
  m_colour = other.m_colour;
}

void SceneC::copy(EditableC* other) {
  auto* scene = static_cast<SceneC*>(other);
  // Copying onto itself would release the layers before cloning them.
  if (scene == this) return;
  copy_fields(*scene);
  // A scene that is not an undo copy frees its old layers before taking clones; an undo copy just
  // drops its pointers.
  if (!is_undo_copy()) {
    for (LayerC* layer : m_layers) release_object(layer);
  }
  m_layers.clear();
  for (LayerC* layer : scene->m_layers) {
    // Null slots stay null, so indexes line up with the source.
    m_layers.push_back(layer != nullptr ? static_cast<LayerC*>(layer->clone()) : nullptr);
  }
}

void SceneC::restore(EditableC* other) {
  auto* scene = static_cast<SceneC*>(other);
  copy_fields(*scene);
  // No cloning: both scenes now hold the same layer pointers.
  m_layers = scene->m_layers;
}

int SceneC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_SETTINGS, 1);
  writer->write_string(cut(m_name).c_str());
  writer->write_i32(m_width);
  writer->write_i32(m_height);
  writer->write_i32(m_length);
  writer->write_i32(m_tempo);
  writer->write_i32(m_beat_division);
  writer->write_i32(m_second_timing_word);
  writer->write_i32(m_timing_word);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_STORED_WORD, 1);
  writer->write_u32(m_stored_word);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_COLOUR, 1);
  writer->write_float(m_colour.r);
  writer->write_float(m_colour.g);
  writer->write_float(m_colour.b);
  writer->write_float(m_colour.a);
  // Only the last chunk's status is returned; with no layers and no markers it is the colour
  // chunk's.
  int status = writer->end_chunk();
  for (LayerC* layer : m_layers) {
    if (layer == nullptr) continue;
    writer->begin_chunk(CHUNK_LAYER, 1);
    layer->save(writer);
    status = writer->end_chunk();
  }
  for (const Marker& marker : m_markers) {
    writer->begin_chunk(CHUNK_MARKER, 1);
    writer->write_string(cut(marker.name).c_str());
    writer->write_i32(marker.time);
    status = writer->end_chunk();
  }
  return status;
}

int SceneC::load(ChunkReaderC* reader) {
  static constexpr ChunkReadC<SceneC> CHUNKS[] = {
      {CHUNK_SETTINGS, 1,
       [](SceneC& scene, ChunkReaderC* reader) {
         char name[NAME_LIMIT + 1] = {};
         int32_t values[7] = {};
         int result = reader->read_string(name, sizeof(name));
         // Reading stops at the first failure, and the scene takes the values only when the name
         // and all seven integers were read, so a short chunk leaves the old settings whole.
         for (int i = 0; result == IO_OK && i < 7; ++i) result = reader->read_i32(values[i]);
         if (result == IO_OK) {
           scene.m_name = name;
           scene.m_width = values[0];
           scene.m_height = values[1];
           scene.m_length = values[2];
           scene.m_tempo = values[3];
           scene.m_beat_division = values[4];
           scene.m_second_timing_word = values[5];
           scene.m_timing_word = values[6];
         }
         return result;
       }},
      {CHUNK_STORED_WORD, 1,
       [](SceneC& scene, ChunkReaderC* reader) {
         uint32_t word = 0;
         const int result = reader->read_u32(word);
         if (result == IO_OK) scene.m_stored_word = word;
         return result;
       }},
      {CHUNK_COLOUR, 1,
       [](SceneC& scene, ChunkReaderC* reader) {
         float rgba[4] = {};
         int result = IO_OK;
         for (int i = 0; result == IO_OK && i < 4; ++i) result = reader->read_float(rgba[i]);
         if (result == IO_OK) scene.m_colour = ColorC(rgba[0], rgba[1], rgba[2], rgba[3]);
         return result;
       }},
      {CHUNK_LAYER, 1,
       [](SceneC& scene, ChunkReaderC* reader) {
         // A layer that fails is kept with what it read, and the scene goes on: its status
         // is not passed on.
         LayerC* layer = LayerC::create(&scene);
         layer->load(reader);
         scene.m_layers.push_back(layer);
         return IO_OK;
       }},
      {CHUNK_MARKER, 1,
       [](SceneC& scene, ChunkReaderC* reader) {
         char name[NAME_LIMIT + 1] = {};
         int32_t time = 0;
         int result = reader->read_string(name, sizeof(name));
         if (result == IO_OK) result = reader->read_i32(time);
         // add_marker replaces any earlier marker at the same time, so the last one read for a
         // time wins.
         if (result == IO_OK) scene.add_marker(time, name);
         return result;
       }},
  };
  // Any status other than IO_END is returned as is, and the markers are then left unsorted.
  const int status = load_chunk_table(reader, *this, CHUNKS);
  if (status != IO_END) return status;
  // Markers read at times 500, 0 and 250 come out as 0, 250, 500.
  sort_markers();
  return IO_OK;
}

LayerC* SceneC::get_layer(int index) const {
  if (index < 0 || index >= static_cast<int>(m_layers.size())) return nullptr;
  return m_layers[index];
}

void SceneC::add_marker(int time, const char* name) {
  // Times stay unique: adding at 1000 removes an existing 1000 and appends the new marker, so the
  // list may be out of order until sort_markers runs.
  std::erase_if(m_markers, [time](const Marker& marker) { return marker.time == time; });
  m_markers.push_back(Marker{time, name != nullptr ? name : ""});
}

void SceneC::sort_markers() {
  std::stable_sort(m_markers.begin(), m_markers.end(),
                   [](const Marker& a, const Marker& b) { return a.time < b.time; });
}

void SceneC::initialize_effects(int reason, DeviceContextC* device_context,
                                TimeContextC* time_context) {
  // Null layers and null effects are skipped.
  for (LayerC* layer : m_layers) {
    if (layer == nullptr) continue;
    for (int i = 0; i < layer->get_effect_count(); ++i) {
      if (EffectC* effect = layer->get_effect(i)) {
        effect->initialize(reason, device_context, time_context);
      }
    }
  }
}
