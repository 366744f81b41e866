/*
 * A 3D vector parameter with a per-component range, an increment and a keyframe controller.
 * set_val and create clamp the value before storing it. get_val clamps what the controller
 * returns, but returns the stored value unchanged when keys are not read. set_val passes
 * store_values three components and a zero. Saving and loading move ten floats in one value chunk
 * after the common header.
 */
#include "runtime/vector3_param.h"

#include "runtime/chunk_writer.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x5000;

}  // namespace

// Each parameter starts with its own vector3 controller, including those made by create() for
// loading.
Vector3ParamC::Vector3ParamC() { m_controller = KeyControllerC::create(CONTROLLER_TYPE_VECTOR3); }

Vector3ParamC* Vector3ParamC::create(ParamGroupC* owner, const char* name, const Vector3C& value,
                                     int id, int style, bool animatable, const Vector3C& min,
                                     const Vector3C& max, float increment) {
  auto* param = new Vector3ParamC();
  param->init(owner, name, id, style, animatable);
  param->m_increment = increment;
  // Clamping depends on the flag set_min_max sets, so the range goes in before the value is
  // clamped.
  param->set_min_max(min, max);
  param->m_value = param->clamped(value);
  return param;
}

CoreObjectC* Vector3ParamC::create() { return new Vector3ParamC(); }

EditableC* Vector3ParamC::create_undo_copy() { return new Vector3ParamC(this); }

void Vector3ParamC::copy_values(const Vector3ParamC& other) {
  m_value = other.m_value;
  m_min = other.m_min;
  m_max = other.m_max;
  m_increment = other.m_increment;
}

void Vector3ParamC::copy(EditableC* other) {
  auto* param = static_cast<Vector3ParamC*>(other);
  copy_base(*param);
  copy_values(*param);
  copy_controller(*param);
}

void Vector3ParamC::restore(EditableC* other) {
  auto* param = static_cast<Vector3ParamC*>(other);
  restore_base(*param);
  copy_values(*param);
  // The controller pointer is taken over rather than copied as in copy, so both objects point at
  // the same controller.
  m_controller = param->m_controller;
}

int Vector3ParamC::save(ChunkWriterC* writer) {
  save_header(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_float(m_value.x);
  writer->write_float(m_value.y);
  writer->write_float(m_value.z);
  writer->write_float(m_increment);
  writer->write_float(m_min.x);
  writer->write_float(m_min.y);
  writer->write_float(m_min.z);
  writer->write_float(m_max.x);
  writer->write_float(m_max.y);
  writer->write_float(m_max.z);
  return writer->end_chunk();
}

int Vector3ParamC::load(ChunkReaderC* reader) {
  return load_chunks(reader, true, [this, reader](uint32_t id) {
    if (id != CHUNK_VALUE) return IO_OK;
    float f[10] = {};
    // Ten floats: value x, y and z, then the increment, min x, y and z, and max x, y and z. The
    // members are untouched when the read fails.
    const int status = read_floats(reader, f, 10);
    if (status != IO_OK) return status;
    m_value = Vector3C(f[0], f[1], f[2]);
    m_increment = f[3];
    m_min = Vector3C(f[4], f[5], f[6]);
    m_max = Vector3C(f[7], f[8], f[9]);
    return IO_OK;
  });
}

int Vector3ParamC::get_type() { return PARAM_TYPE_VECTOR3; }
void Vector3ParamC::set_increment(float increment) { m_increment = increment; }
float Vector3ParamC::get_increment() { return m_increment; }

bool Vector3ParamC::get_min_max(float* min, float* max) {
  min[0] = m_min.x;
  min[1] = m_min.y;
  min[2] = m_min.z;
  max[0] = m_max.x;
  max[1] = m_max.y;
  max[2] = m_max.z;
  // The bounds are written whatever the flag; the return value says whether they are enforced.
  return (m_flags & PARAM_CLAMP) != 0;
}

void Vector3ParamC::set_min_max(const Vector3C& min, const Vector3C& max) {
  m_min = min;
  m_max = max;
  // Bounds that differ in any one axis turn clamping on for all three. With min (0,0,0) and max
  // (0,0,1), x and y are pinned to 0 while z stays within 0..1.
  set_clamp(!(min == max));
}

Vector3C& Vector3ParamC::get_min() { return m_min; }
Vector3C& Vector3ParamC::get_max() { return m_max; }

Vector3C Vector3ParamC::clamped(const Vector3C& value) const {
  if ((m_flags & PARAM_CLAMP) == 0) return value;
  return Vector3C(clamp_to(value.x, m_min.x, m_max.x),
                  clamp_to(value.y, m_min.y, m_max.y),
                  clamp_to(value.z, m_min.z, m_max.z));
}

int Vector3ParamC::set_val(int time, const Vector3C& value) {
  m_value = clamped(value);
  // The fourth slot is padding for store_values.
  const float values[4] = {m_value.x, m_value.y, m_value.z, 0.0f};
  return store_values(time, values);
}

void Vector3ParamC::get_val(int time, Vector3C& out) {
  if (reads_keys()) {
    Vector3C value;
    m_controller->get_vector3(&value, time);
    // Values read from keys go through the same clamp as set_val.
    out = clamped(value);
  } else {
    out = m_value;
  }
}
