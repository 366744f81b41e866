/*
 * A 2D vector parameter with a per-component range, an increment and a keyframe controller. Values
 * are clamped on the way in (create, set_val) and when they come out of the controller, but a
 * loaded value is kept as stored. set_val hands store_values four floats and pads the unused ones
 * with zero. get_val reads the controller only when reads_keys allows it, and otherwise returns
 * the stored value.
 */
#include "runtime/vector2_param.h"

#include "runtime/chunk_writer.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x4000;

}  // namespace

// The controller is made in the default constructor, so objects from create() used for loading
// also have one.
Vector2ParamC::Vector2ParamC() { m_controller = KeyControllerC::create(CONTROLLER_TYPE_VECTOR2); }

Vector2ParamC* Vector2ParamC::create(ParamGroupC* owner, const char* name, const Vector2C& value,
                                     int id, int style, bool animatable, const Vector2C& min,
                                     const Vector2C& max, float increment) {
  auto* param = new Vector2ParamC();
  param->init(owner, name, id, style, animatable);
  param->m_increment = increment;
  // The range must be set before clamping, because clamped reads the flag that set_min_max sets.
  // With min (0,0) and max (1,1), value (2,-1) becomes (1,0).
  param->set_min_max(min, max);
  param->m_value = param->clamped(value);
  return param;
}

CoreObjectC* Vector2ParamC::create() { return new Vector2ParamC(); }

EditableC* Vector2ParamC::create_undo_copy() { return new Vector2ParamC(this); }

void Vector2ParamC::copy_values(const Vector2ParamC& other) {
  m_value = other.m_value;
  m_min = other.m_min;
  m_max = other.m_max;
  m_increment = other.m_increment;
}

void Vector2ParamC::copy(EditableC* other) {
  auto* param = static_cast<Vector2ParamC*>(other);
  copy_base(*param);
  copy_values(*param);
  copy_controller(*param);
}

void Vector2ParamC::restore(EditableC* other) {
  auto* param = static_cast<Vector2ParamC*>(other);
  restore_base(*param);
  copy_values(*param);
  // Unlike copy, restore takes over the other's controller pointer instead of copying the
  // controller.
  m_controller = param->m_controller;
}

int Vector2ParamC::save(ChunkWriterC* writer) {
  save_header(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_float(m_value.x);
  writer->write_float(m_value.y);
  writer->write_float(m_increment);
  writer->write_float(m_min.x);
  writer->write_float(m_min.y);
  writer->write_float(m_max.x);
  writer->write_float(m_max.y);
  return writer->end_chunk();
}

int Vector2ParamC::load(ChunkReaderC* reader) {
  return load_chunks(reader, true, [this, reader](uint32_t id) {
    if (id != CHUNK_VALUE) return IO_OK;
    float f[7] = {};
    // Seven floats in save order: value x and y, increment, min x and y, max x and y. Nothing
    // changes if the read fails.
    const int status = read_floats(reader, f, 7);
    if (status != IO_OK) return status;
    m_value = Vector2C(f[0], f[1]);
    m_increment = f[2];
    m_min = Vector2C(f[3], f[4]);
    // The clamp flag is not recomputed from the loaded bounds here.
    m_max = Vector2C(f[5], f[6]);
    return IO_OK;
  });
}

int Vector2ParamC::get_type() { return PARAM_TYPE_VECTOR2; }
void Vector2ParamC::set_increment(float increment) { m_increment = increment; }
float Vector2ParamC::get_increment() { return m_increment; }

bool Vector2ParamC::get_min_max(float* min, float* max) {
  min[0] = m_min.x;
  min[1] = m_min.y;
  max[0] = m_max.x;
  max[1] = m_max.y;
  // The bounds are written even when clamping is off; the return value tells whether they apply.
  return (m_flags & PARAM_CLAMP) != 0;
}

void Vector2ParamC::set_min_max(const Vector2C& min, const Vector2C& max) {
  m_min = min;
  m_max = max;
  // Equal bounds turn clamping off, so min (0,0) with max (0,0) means no range at all.
  set_clamp(!(min == max));
}

Vector2C& Vector2ParamC::get_min() { return m_min; }
Vector2C& Vector2ParamC::get_max() { return m_max; }

Vector2C Vector2ParamC::clamped(const Vector2C& value) const {
  if ((m_flags & PARAM_CLAMP) == 0) return value;
  return Vector2C(clamp_to(value.x, m_min.x, m_max.x),
                  clamp_to(value.y, m_min.y, m_max.y));
}

int Vector2ParamC::set_val(int time, const Vector2C& value) {
  m_value = clamped(value);
  // Only two of the four slots carry data; the rest are zero.
  const float values[4] = {m_value.x, m_value.y, 0.0f, 0.0f};
  return store_values(time, values);
}

void Vector2ParamC::get_val(int time, Vector2C& out) {
  if (reads_keys()) {
    Vector2C value;
    m_controller->get_vector2(&value, time);
    // Keyed values are clamped to the current range as well.
    out = clamped(value);
  } else {
    out = m_value;
  }
}
