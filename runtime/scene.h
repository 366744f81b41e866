#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/color.h"
#include "runtime/editable.h"

class DeviceContextC;
class LayerC;
class TimeContextC;

// The root of a composition: size, length, timing values, background colour, time
// markers and the ordered layers (owned; an undo copy owns none).
class SceneC : public EditableC {
 public:
  struct Marker {
    int time;
    std::string name;
  };

  // A scene with the defaults: tempo 120, timing words 2 and 4, beat division 4, length
  // 20480 ticks, 640 x 480, background (0, 0, 0, 1).
  SceneC();
  explicit SceneC(SceneC* source);
  ~SceneC() override;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;
  // Replaces the layers by clones of the other's and takes over every other field.
  void copy(EditableC* other) override;
  // The same fields, sharing the other's layers.
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  int get_layer_count() const { return static_cast<int>(m_layers.size()); }
  // Null outside 0..count-1.
  LayerC* get_layer(int index) const;
  // Appends the layer and takes it over.
  void add_layer(LayerC* layer) { m_layers.push_back(layer); }
  int get_width() const { return m_width; }
  int get_height() const { return m_height; }
  int get_length() const { return m_length; }
  int get_tempo() const { return m_tempo; }
  int get_beat_division() const { return m_beat_division; }
  int get_timing_word() const { return m_timing_word; }
  int get_second_timing_word() const { return m_second_timing_word; }
  uint32_t get_stored_word() const { return m_stored_word; }
  ColorC* get_colour() { return &m_colour; }
  const char* get_name() const { return m_name.c_str(); }
  void set_name(const char* name) { m_name = name != nullptr ? name : ""; }
  void set_size(int width, int height) {
    m_width = width;
    m_height = height;
  }
  void set_length(int length) { m_length = length; }
  void set_timing(int tempo, int beat_division, int timing_word, int second_timing_word) {
    m_tempo = tempo;
    m_beat_division = beat_division;
    m_timing_word = timing_word;
    m_second_timing_word = second_timing_word;
  }
  // Replaces every marker at time, then appends {time, name}.
  void add_marker(int time, const char* name);
  void sort_markers();
  const std::vector<Marker>& get_markers() const { return m_markers; }
  // EffectC::initialize of every effect, layers and effects in list order.
  void initialize_effects(int reason, DeviceContextC* device_context, TimeContextC* time_context);

 private:
  void copy_fields(const SceneC& other);

  std::vector<Marker> m_markers;
  std::string m_name;
  std::vector<LayerC*> m_layers;
  int m_tempo = 120;
  int m_timing_word = 2;
  int m_second_timing_word = 4;
  int m_beat_division = 4;
  int m_length = 20480;
  int m_width = 640;
  int m_height = 480;
  uint32_t m_stored_word = 0;
  ColorC m_colour{0.0f, 0.0f, 0.0f, 1.0f};
};
