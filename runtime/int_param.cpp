/*
 * Keeps an integer value with optional clamping and a value-sorted label list, saved as one value
 * chunk plus one chunk per label; an animated value comes from the key controller, converted to
 * int and clamped on read.
 */
#include "runtime/int_param.h"

#include "runtime/chunk_writer.h"
#include "runtime/float_to_int.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x2000;
constexpr uint32_t CHUNK_LABEL = 0x2001;
// Longest label text written or read; the load buffer has one more byte for the terminator.
constexpr uint32_t LABEL_LIMIT = 255;

}  // namespace

IntParamC::IntParamC() { m_controller = KeyControllerC::create(CONTROLLER_TYPE_INT); }

IntParamC* IntParamC::create(ParamGroupC* owner, const char* name, int value, int id, int style,
                             bool animatable, int min, int max, int increment) {
  auto* param = new IntParamC();
  param->init(owner, name, id, style, animatable);
  param->m_increment = increment;
  // The range is set before the value, so the start value is clamped by it; a min equal to max
  // leaves the parameter unclamped.
  param->set_min_max(min, max);
  param->m_value = param->clamped(value);
  return param;
}

CoreObjectC* IntParamC::create() { return new IntParamC(); }

EditableC* IntParamC::create_undo_copy() { return new IntParamC(this); }

void IntParamC::copy_values(const IntParamC& other) {
  m_value = other.m_value;
  m_increment = other.m_increment;
  m_min = other.m_min;
  m_max = other.m_max;
  m_labels = other.m_labels;
}

void IntParamC::copy(EditableC* other) {
  auto* param = static_cast<IntParamC*>(other);
  copy_base(*param);
  copy_values(*param);
  copy_controller(*param);
}

void IntParamC::restore(EditableC* other) {
  auto* param = static_cast<IntParamC*>(other);
  restore_base(*param);
  copy_values(*param);
  // Restore takes the other parameter's controller pointer itself, where copy goes through
  // copy_controller.
  m_controller = param->m_controller;
}

int IntParamC::save(ChunkWriterC* writer) {
  save_header(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_i32(m_value);
  writer->write_i32(m_increment);
  writer->write_i32(m_min);
  writer->write_i32(m_max);
  // The returned status is that of the last end_chunk, which is the value chunk's when there are
  // no labels.
  int status = writer->end_chunk();
  for (const Label& label : m_labels) {
    writer->begin_chunk(CHUNK_LABEL, 1);
    // Text longer than LABEL_LIMIT is cut to its first 255 bytes, matching the load buffer.
    writer->write_string(label.text.substr(0, LABEL_LIMIT).c_str());
    writer->write_i32(label.value);
    status = writer->end_chunk();
  }
  return status;
}

int IntParamC::load(ChunkReaderC* reader) {
  return load_chunks(reader, true, [this, reader](uint32_t id) {
    if (id == CHUNK_VALUE) {
      int32_t fields[4] = {};
      int status = IO_OK;
      // Stops at the first failed read; the fields are assigned only when all four succeed, so a
      // short chunk leaves the parameter unchanged.
      for (int i = 0; status == IO_OK && i < 4; ++i) status = reader->read_i32(fields[i]);
      if (status != IO_OK) return status;
      m_value = fields[0];
      m_increment = fields[1];
      m_min = fields[2];
      m_max = fields[3];
      return IO_OK;
    }
    if (id == CHUNK_LABEL) {
      char text[LABEL_LIMIT + 1] = {};
      int32_t value = 0;
      int status = reader->read_string(text, sizeof(text));
      if (status == IO_OK) status = reader->read_i32(value);
      // Goes through add_label, so loaded labels end up sorted and a repeated value keeps the
      // later text.
      if (status == IO_OK) add_label(value, text);
      return status;
    }
    // Other chunk ids are answered with IO_OK without reading anything.
    return IO_OK;
  });
}

int IntParamC::get_type() { return PARAM_TYPE_INT; }

void IntParamC::set_increment(float increment) { m_increment = float_to_int(increment); }

float IntParamC::get_increment() { return static_cast<float>(m_increment); }

bool IntParamC::get_min_max(float* min, float* max) {
  min[0] = static_cast<float>(m_min);
  max[0] = static_cast<float>(m_max);
  return (m_flags & PARAM_CLAMP) != 0;
}

void IntParamC::set_min_max(int min, int max) {
  m_min = min;
  m_max = max;
  set_clamp(!(min == max));
}

int IntParamC::get_min() { return m_min; }
int IntParamC::get_max() { return m_max; }

int IntParamC::clamped(int value) const {
  if ((m_flags & PARAM_CLAMP) == 0) return value;
  return clamp_to(value, m_min, m_max);
}

void IntParamC::clear_labels() { m_labels.clear(); }

// Walks the sorted list: with labels 1 and 5, adding 3 stops at 5 and inserts before it, giving 1,
// 3, 5; adding 5 again only replaces its text.
void IntParamC::add_label(int value, const std::string& text) {
  for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
    if (it->value == value) {
      it->text = text;
      return;
    }
    if (it->value > value) {
      m_labels.insert(it, Label{value, text});
      return;
    }
  }
  m_labels.push_back(Label{value, text});
}

void IntParamC::add_label(int value, const char* text) {
  add_label(value, std::string(text != nullptr ? text : ""));
}

int IntParamC::get_label_count() { return static_cast<int>(m_labels.size()); }

const char* IntParamC::get_label_name(int index) {
  if (index < 0 || index >= static_cast<int>(m_labels.size())) return "";
  return m_labels[index].text.c_str();
}

int IntParamC::get_label_value(int index) {
  if (index < 0 || index >= static_cast<int>(m_labels.size())) return 0;
  return m_labels[index].value;
}

void IntParamC::remove_label(int value) {
  std::erase_if(m_labels, [value](const Label& label) { return label.value == value; });
}

int IntParamC::set_val(int time, const int& value) {
  // The clamped value is stored first and then handed to store_values as the first of four channel
  // values, the others 0.
  m_value = clamped(value);
  const float values[4] = {static_cast<float>(m_value), 0.0f, 0.0f, 0.0f};
  return store_values(time, values);
}

void IntParamC::get_val(int time, int& out) {
  // When reads_keys() holds, the controller's value is converted to int and clamped; otherwise the
  // stored value is returned as it stands.
  if (reads_keys()) {
    int value = 0;
    m_controller->get_int(&value, time);
    out = clamped(value);
  } else {
    out = m_value;
  }
}
