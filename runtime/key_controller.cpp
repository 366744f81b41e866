/*
 * Animates up to four float channels, or a file with its local time, from a key list kept in time
 * order. Loading or adding a key sorts the list and calls prepare(), which derives each smooth
 * key's Kochanek-Bartels tangents from its neighbours. get_value first lets apply_out_of_range
 * hold an end key or wrap a time outside the keys, then finds the pair of keys around the time and
 * interpolates linearly, by Hermite curve, or holds. The typed getters all read through get_value,
 * while eval_file uses the key in force. Restore adopts another controller's key pointers, and an
 * undo copy does not release its keys when destroyed.
 */
#include "runtime/key_controller.h"

#include <algorithm>
#include <cstdint>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/color.h"
#include "runtime/ease_curve.h"
#include "runtime/file_key.h"
#include "runtime/float_key.h"
#include "runtime/float_to_int.h"
#include "runtime/key_list.h"
#include "runtime/tick_wrap.h"
#include "runtime/undo.h"
#include "runtime/vector2.h"
#include "runtime/vector3.h"

namespace {

constexpr uint32_t CHUNK_CONTROLLER = 0x1000;
constexpr uint32_t CHUNK_FLOAT_KEY = 0x2000;
constexpr uint32_t CHUNK_FILE_KEY = 0x3000;

// Channel count per controller type, read by set_type.
constexpr int CHANNELS_OF_TYPE[] = {0, 1, 1, 2, 3, 4, 0};

// The fewest bytes a key chunk takes: a file key record (header 12, byte version, i32 time,
// byte flags, i32 offset, f32 scale, i32 index); a float key takes at least 43.
constexpr size_t SMALLEST_KEY_CHUNK = 30;

uint32_t key_chunk_id(const KeyC& key) {
  return key.get_kind() == KeyC::Kind::file_key ? CHUNK_FILE_KEY : CHUNK_FLOAT_KEY;
}

bool repeats(int ort) { return ort == ORT_REPEAT || ort == ORT_LOOP; }

// Copies the key's first n values. A key may hold fewer channels than its controller (it
// keeps the count it was stored with); the channels it lacks, and every channel of a key of
// another kind, read as zeros.
void copy_values(KeyC* key, float* out, int n) {
  const FloatKeyC* float_key = FloatKeyC::cast(key);
  const int held = float_key != nullptr ? float_key->channel_count() : 0;
  for (int j = 0; j < n; ++j) out[j] = j < held ? float_key->values()[j] : 0.0f;
}

// Outgoing tangents of a from the pair a, b = a + 1.
void start_rule(FloatKeyC* a, FloatKeyC* b, int n) {
  // k = (1 - tension) / 2; with a at 0, b at 4, b's in tangent 2 and tension 0, the out tangent is
  // 0.5 * (12 - 2) = 5. It reads b's in tangent, so b's tangents must be set first.
  const float k = (1.0f - a->tension()) / 2.0f;
  for (int j = 0; j < n; ++j) {
    a->out_tangents()[j] = k * (3.0f * (b->values()[j] - a->values()[j]) - b->in_tangents()[j]);
  }
}

// Incoming tangents of b from the pair a, b = a + 1.
void end_rule(FloatKeyC* a, FloatKeyC* b, int n) {
  // Mirror of start_rule: it reads a's out tangent, so a must already be prepared.
  const float k = (1.0f - b->tension()) / 2.0f;
  for (int j = 0; j < n; ++j) {
    b->in_tangents()[j] = k * (3.0f * (b->values()[j] - a->values()[j]) - a->out_tangents()[j]);
  }
}

// Kochanek-Bartels tangents of c from its neighbours p and n. range = last - first key
// time, which carries the neighbours across the seam of a loop.
void tcb_rule(FloatKeyC* p, FloatKeyC* c, FloatKeyC* nx, int n, float range) {
  float tp = static_cast<float>(p->time());
  const float tc = static_cast<float>(c->time());
  float tn = static_cast<float>(nx->time());
  // For a looping last key at 100, with p at 90, key 1 at 20 and range 100, tn becomes 120, so h =
  // 15, alpha = 10/15 and beta = 20/15.
  if (tn <= tp) tn += range;
  if (tp >= tc) tp -= range;
  const float h = (tn - tp) / 2.0f;
  // Keys on one time leave no spacing to weigh; treat them as evenly spaced.
  const float alpha = h != 0.0f ? (tc - tp) / h : 1.0f;
  const float beta = h != 0.0f ? (tn - tc) / h : 1.0f;
  const float t = c->tension();
  const float cont = c->continuity();
  const float bias = c->bias();
  const float abs_c = cont < 0.0f ? -cont : cont;
  // Weights adjusted for continuity; with continuity 0 they stay alpha and beta.
  const float ap = alpha + abs_c - abs_c * alpha;
  const float bn = beta + abs_c - abs_c * beta;
  const float k = (1.0f - t) / 2.0f;
  for (int j = 0; j < n; ++j) {
    const float dp = c->values()[j] - p->values()[j];
    const float dn = nx->values()[j] - c->values()[j];
    c->in_tangents()[j] = k * (1.0f - cont) * (1.0f + bias) * ap * dp +
                          k * (1.0f + cont) * (1.0f - bias) * ap * dn;
    c->out_tangents()[j] = k * (1.0f + cont) * (1.0f + bias) * bn * dp +
                           k * (1.0f - cont) * (1.0f - bias) * bn * dn;
  }
}

bool is_smooth(const FloatKeyC* key) { return (key->flags() & KEY_SMOOTH) != 0; }

}  // namespace

KeyControllerC::~KeyControllerC() {
  // Only a controller that is not an undo copy releases its keys.
  if (!is_undo_copy()) release_keys(m_keys);
}

KeyControllerC* KeyControllerC::create(int type) {
  auto* controller = new KeyControllerC();
  controller->set_type(type);
  return controller;
}

CoreObjectC* KeyControllerC::create() { return new KeyControllerC(); }

EditableC* KeyControllerC::create_undo_copy() { return new KeyControllerC(this); }

void KeyControllerC::copy(EditableC* other) {
  auto* source = static_cast<KeyControllerC*>(other);
  if (source == this) return;
  m_start_ort = source->m_start_ort;
  m_end_ort = source->m_end_ort;
  m_channels = source->m_channels;
  m_type = source->m_type;
  // Takes clones of the source's keys, unlike restore, which takes the key pointers themselves.
  replace_keys_by_clones(m_keys, source->m_keys, !is_undo_copy());
}

void KeyControllerC::restore(EditableC* other) {
  auto* source = static_cast<KeyControllerC*>(other);
  if (source == this) return;
  m_start_ort = source->m_start_ort;
  m_end_ort = source->m_end_ort;
  m_type = source->m_type;
  m_channels = source->m_channels;
  // Shares the source's key objects; nothing is cloned here.
  m_keys = source->m_keys;
}

int KeyControllerC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_CONTROLLER, 1);
  // Each field is one byte, so values above 255 do not survive a save.
  writer->write_u8(static_cast<uint8_t>(m_channels));
  writer->write_u8(static_cast<uint8_t>(m_type));
  writer->write_u8(static_cast<uint8_t>(m_start_ort));
  writer->write_u8(static_cast<uint8_t>(m_end_ort));
  const int status = writer->end_chunk();
  // The chunk id follows what the key is, so a key whose flags were changed is still read
  // back as its own kind.
  return save_keys(writer, m_keys, 1, key_chunk_id, status);
}

int KeyControllerC::load(ChunkReaderC* reader) {
  // A key of the other kind does not belong to this controller: passed over.
  static constexpr ChunkReadC<KeyControllerC> CHUNKS[] = {
      {CHUNK_CONTROLLER, 1,
       [](KeyControllerC& controller, ChunkReaderC* reader) {
         uint8_t buffer[4];
         int result = IO_OK;
         const uint8_t* fields = reader->read_record(buffer, sizeof buffer, result);
         // A null record ends the chunk with the status read_record left in result.
         if (fields == nullptr) return result;
         // Keys hold at most four channels.
         if (fields[0] > FloatKeyC::MAX_CHANNELS) return IO_READ_ERROR;
         controller.m_channels = fields[0];
         controller.m_type = fields[1];
         controller.m_start_ort = fields[2];
         controller.m_end_ort = fields[3];
         return IO_OK;
       }},
      {CHUNK_FLOAT_KEY, 1,
       [](KeyControllerC& controller, ChunkReaderC* reader) {
         if (controller.m_type == CONTROLLER_TYPE_FILE) return IO_OK;
         return load_key_into(controller.m_keys, reader->make_float_key(controller.m_channels),
                              reader);
       }},
      {CHUNK_FILE_KEY, 1,
       [](KeyControllerC& controller, ChunkReaderC* reader) {
         if (controller.m_type != CONTROLLER_TYPE_FILE) return IO_OK;
         return load_key_into(controller.m_keys, new FileKeyC(), reader);
       }},
  };
  reserve_keys_for_chunk(m_keys, *reader, SMALLEST_KEY_CHUNK);
  const int status = load_chunk_table(reader, *this, CHUNKS);
  // Only IO_END means the table was read to its end; any other status, even IO_OK, is returned as
  // is, and the keys are then neither sorted nor prepared.
  if (status != IO_END) return status;
  sort_keys();
  // Keys are sorted because a file need not store them in time order, and prepare derives the
  // tangents from the loaded keys.
  prepare();
  return IO_OK;
}

int KeyControllerC::get_key_count() { return static_cast<int>(m_keys.size()); }

KeyC* KeyControllerC::get_key(int i) {
  if (i < 0 || i >= static_cast<int>(m_keys.size())) return nullptr;
  return m_keys[i];
}

void KeyControllerC::delete_key(int i) { delete_key_at(m_keys, i, m_undo, !is_undo_copy()); }

KeyC* KeyControllerC::get_key_at_time(int t) {
  for (KeyC* key : m_keys) {
    // The first key at exactly t; null when there is none.
    if (key->time() == t) return key;
  }
  return nullptr;
}

KeyC* KeyControllerC::add_key_at_time(int t) {
  KeyC* key;
  int flags;
  if (m_type == CONTROLLER_TYPE_FILE) {
    auto* file_key = new FileKeyC();
    // A new file key carries on the file and scale of the key in force at t.
    if (const FileKeyC* in_force = FileKeyC::cast(key_in_force(t))) {
      file_key->set_file(in_force->file());
      file_key->set_scale(in_force->scale());
    }
    key = file_key;
    flags = KEY_FILE;
  } else {
    auto* float_key = new FloatKeyC(m_channels);
    float values[FloatKeyC::MAX_CHANNELS] = {};
    // Sampled from the current curve, so the new key starts with the value the controller already
    // had at t.
    get_value(values, t);
    float_key->set_values(values);
    key = float_key;
    // Integer controllers step (hold); all others are smooth.
    flags = m_type == CONTROLLER_TYPE_INT ? KEY_HOLD : KEY_SMOOTH;
  }
  key->set_time(t);
  key->set_flags(flags);
  // No check for an existing key at t: a second key on the same time is added.
  m_keys.push_back(key);
  sort_keys();
  prepare();
  // Recorded after sorting and preparing, and only when an undo is attached.
  if (m_undo != nullptr) m_undo->record_object(key, UNDO_ADDED);
  return key;
}

void KeyControllerC::set_start_ort(int type) { m_start_ort = type; }
void KeyControllerC::set_end_ort(int type) { m_end_ort = type; }
int KeyControllerC::get_start_ort() { return m_start_ort; }
int KeyControllerC::get_end_ort() { return m_end_ort; }

void KeyControllerC::sort_keys() { sort_keys_by_time(m_keys); }

void KeyControllerC::prepare() {
  const int count = static_cast<int>(m_keys.size());
  // Tangents exist only on numeric lists of two or more keys; file controllers and lists holding a
  // non-float key are left untouched.
  if (count < 2 || m_type == CONTROLLER_TYPE_FILE) return;
  for (KeyC* key : m_keys) {
    if (FloatKeyC::cast(key) == nullptr) return;  // not a numeric key list
  }
  if (m_undo != nullptr) {
    // Every key's begin_undo is called before any tangent is rewritten.
    for (KeyC* key : m_keys) key->set_undo(key->begin_undo(m_undo));
  }
  auto key = [this](int i) { return static_cast<FloatKeyC*>(m_keys[i]); };
  const int n = std::clamp(m_channels, 0, FloatKeyC::MAX_CHANNELS);
  const float range = static_cast<float>(m_keys.back()->time()) - static_cast<float>(m_keys.front()->time());

  // Two smooth keys get tangent (1 - tension) * difference at both ends. With values 0 and 10 and
  // tension 0, both tangents are 10 and the Hermite curve reduces to 10 * s, a straight line.
  if (count == 2 && is_smooth(key(0)) && is_smooth(key(1))) {
    FloatKeyC* a = key(0);
    FloatKeyC* b = key(1);
    for (int j = 0; j < n; ++j) {
      const float d = b->values()[j] - a->values()[j];
      a->out_tangents()[j] = (1.0f - a->tension()) * d;
      b->in_tangents()[j] = (1.0f - b->tension()) * d;
    }
    return;
  }
  // Interior smooth keys come first, because the boundary rules below read their tangents.
  for (int i = 1; i <= count - 2; ++i) {
    if (is_smooth(key(i))) tcb_rule(key(i - 1), key(i), key(i + 1), n, range);
  }
  for (int i = 0; i <= count - 2; ++i) {
    // A smooth key after a sharp one makes start_rule set the sharp key's outgoing tangent.
    if (!is_smooth(key(i)) && is_smooth(key(i + 1))) start_rule(key(i), key(i + 1), n);
  }
  if (is_smooth(key(0))) {
    // A looping start takes key count-2 as its predecessor and key 1 as its successor.
    if (m_start_ort == ORT_LOOP) {
      tcb_rule(key(count - 2), key(0), key(1), n, range);
    } else {
      start_rule(key(0), key(1), n);
    }
  }
  for (int i = 1; i <= count - 1; ++i) {
    // By now every outgoing tangent that end_rule reads is set.
    if (!is_smooth(key(i)) && is_smooth(key(i - 1))) end_rule(key(i - 1), key(i), n);
  }
  if (is_smooth(key(count - 1))) {
    if (m_end_ort == ORT_LOOP) {
      // A looping end takes key 1 as its successor.
      tcb_rule(key(count - 2), key(count - 1), key(1), n, range);
    } else {
      end_rule(key(count - 2), key(count - 1), n);
    }
  }
}

// Returns 0 or the last index when a time outside the keys holds an end key, or -1 after wrapping
// t into [first, last). With keys at 0 and 100 and both sides repeating, 250 becomes 50 and -30
// becomes 70, and 100 itself wraps to 0. A start time that wraps exactly onto last, such as -100,
// goes on to the end check.
int KeyControllerC::apply_out_of_range(int& t) const {
  const int last_index = static_cast<int>(m_keys.size()) - 1;
  const int64_t first = m_keys.front()->time();
  const int64_t last = m_keys.back()->time();
  // 64-bit, so a time far outside the range cannot overflow; without a range to wrap
  // into (keys on one time) the end key holds.
  int64_t time = t;
  if (time < first) {
    // Out-of-range types other than repeat and loop hold the end key.
    if (!repeats(m_start_ort) || last <= first) return 0;
    time = last + (time - first) % (last - first);
  }
  if (time >= last) {
    if (!repeats(m_end_ort) || last <= first) return last_index;
    time = first + (time - first) % (last - first);
  }
  t = static_cast<int>(time);
  return -1;
}

// The key with the greatest time not after t, or the first key for earlier times: a step function
// over the list.
KeyC* KeyControllerC::key_in_force(int t) const {
  if (m_keys.empty()) return nullptr;
  if (t <= m_keys.front()->time()) return m_keys.front();
  if (t >= m_keys.back()->time()) return m_keys.back();
  for (size_t i = 1; i < m_keys.size(); ++i) {
    if (m_keys[i]->time() > t) return m_keys[i - 1];
  }
  return m_keys.back();
}

void KeyControllerC::eval_file(FileHandleC*& out_handle, int& out_local_time, int t) {
  out_handle = nullptr;
  out_local_time = 0;
  if (m_keys.empty()) return;
  KeyC* key;
  // A single key needs no range handling.
  if (m_keys.size() == 1) {
    key = m_keys.front();
  } else {
    const int index = apply_out_of_range(t);
    key = index >= 0 ? m_keys[index] : key_in_force(t);
  }
  const FileKeyC* file_key = FileKeyC::cast(key);
  if (file_key == nullptr) return;  // a numeric key never names a file
  out_handle = file_key->file();
  // The local time follows from how far t lies past the key, together with the key's offset and
  // scale, through file_local_time.
  out_local_time = file_local_time(tick_difference(t, file_key->time()), file_key->offset(),
                                   file_key->scale());
}

ColorC* KeyControllerC::get_color(ColorC* out, int t) {
  float values[FloatKeyC::MAX_CHANNELS] = {};
  // Channels the controller lacks stay 0 from the zeroed buffer, so a two-channel controller gives
  // blue and alpha 0.
  get_value(values, t);
  out->r = values[0];
  out->g = values[1];
  out->b = values[2];
  out->a = values[3];
  return out;
}

Vector3C* KeyControllerC::get_vector3(Vector3C* out, int t) {
  float values[FloatKeyC::MAX_CHANNELS] = {};
  get_value(values, t);
  out->x = values[0];
  out->y = values[1];
  out->z = values[2];
  return out;
}

Vector2C* KeyControllerC::get_vector2(Vector2C* out, int t) {
  float values[FloatKeyC::MAX_CHANNELS] = {};
  get_value(values, t);
  out->x = values[0];
  out->y = values[1];
  return out;
}

float* KeyControllerC::get_float(float* out, int t) {
  float values[FloatKeyC::MAX_CHANNELS] = {};
  get_value(values, t);
  *out = values[0];
  return out;
}

void KeyControllerC::get_int(int* out, int t) {
  float values[FloatKeyC::MAX_CHANNELS] = {};
  get_value(values, t);
  *out = float_to_int(values[0]);
}

void KeyControllerC::get_value(float* out, int t) {
  const int n = std::clamp(m_channels, 0, FloatKeyC::MAX_CHANNELS);
  // An empty list or a file controller gives zeros in every channel.
  if (m_keys.empty() || m_type == CONTROLLER_TYPE_FILE) {
    for (int j = 0; j < n; ++j) out[j] = 0.0f;
    return;
  }
  if (m_keys.size() == 1) {
    copy_values(m_keys.front(), out, n);
    return;
  }
  const int index = apply_out_of_range(t);
  if (index >= 0) {
    copy_values(m_keys[index], out, n);
    return;
  }
  // After wrapping, t can still equal the first key's time, which this check answers exactly.
  if (t <= m_keys.front()->time()) {
    copy_values(m_keys.front(), out, n);
    return;
  }
  if (t >= m_keys.back()->time()) {
    copy_values(m_keys.back(), out, n);
    return;
  }
  size_t next = 1;
  while (next < m_keys.size() && m_keys[next]->time() <= t) ++next;
  if (next == m_keys.size()) {  // only with keys out of order
    copy_values(m_keys.back(), out, n);
    return;
  }
  const FloatKeyC* k0 = FloatKeyC::cast(m_keys[next - 1]);
  const FloatKeyC* k1 = FloatKeyC::cast(m_keys[next]);
  const int64_t span = static_cast<int64_t>(k1 != nullptr ? k1->time() : 0) -
                       (k0 != nullptr ? k0->time() : 0);
  // Holds the earlier key's values when either key is not numeric, the earlier key holds, or the
  // two share a time.
  if (k0 == nullptr || k1 == nullptr || (k0->flags() & KEY_HOLD) != 0 || span <= 0) {
    copy_values(m_keys[next - 1], out, n);
    return;
  }
  // u runs from 0 at k0 to 1 at k1: with keys at 40 and 60, t 50 gives 0.5.
  float u = static_cast<float>(static_cast<int64_t>(t) - k0->time()) / static_cast<float>(span);
  u = std::clamp(u, 0.0f, 1.0f);
  // The ease values of the two keys reshape u before it is used.
  const float s = ease_curve(u, k0->ease_out(), k1->ease_in());
  const float* a = k0->values();
  const float* b = k1->values();
  const bool k0_linear = (k0->flags() & KEY_LINEAR) != 0;
  // A linear start key with a linear or hold end key interpolates in a straight line: values 2 and
  // 6 at s 0.25 give 3.
  if (k0_linear && (k1->flags() & (KEY_LINEAR | KEY_HOLD)) != 0) {
    for (int j = 0; j < n; ++j) out[j] = a[j] + s * (b[j] - a[j]);
    return;
  }
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Cubic Hermite basis: s 0 gives a, s 1 gives b, and the tangents shape the curve in between.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h11 = s3 - s2;
  const float* t0 = k0->out_tangents();
  const float* t1 = k1->in_tangents();
  for (int j = 0; j < n; ++j) out[j] = h00 * a[j] + h01 * b[j] + h10 * t0[j] + h11 * t1[j];
}

// 0 when there are no keys.
int KeyControllerC::get_min_time() { return m_keys.empty() ? 0 : m_keys.front()->time(); }

int KeyControllerC::get_max_time() { return m_keys.empty() ? 0 : m_keys.back()->time(); }

int KeyControllerC::get_type() { return m_type; }

void KeyControllerC::set_type(int type) {
  m_type = type;
  // A type outside the table keeps the current channel count.
  if (type >= 0 && type <= CONTROLLER_TYPE_FILE) m_channels = CHANNELS_OF_TYPE[type];
}

int KeyControllerC::get_num_channels() { return m_channels; }
