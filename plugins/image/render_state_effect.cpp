/*
 * Turns the effect's parameters into OpenGL state changes at frame time. The commands group holds
 * "Command" and, while the command is one of the set commands, one Inactive/Active toggle per
 * state type. SyncStateToggles mirrors those toggles onto m_entries: it creates a StateParamGroup
 * the first time a type is switched on, and switching a type off only deactivates its entry.
 * do_frame reads the command at the frame's time and pushes, pops or resets the attribute stack;
 * for the set commands, ApplyStates walks the active entries in type order and apply_state turns
 * each group into OpenGL calls through StateReader. save and load store only active entries.
 */
#include "plugins/image/render_state_effect.h"

// GLEW before any other OpenGL header: it supplies the entry points of OpenGL 1.4 and of
// the point-parameter extension.
#include <GL/glew.h>

#include <algorithm>

#include "plugins/image/state_param_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/device_context.h"
#include "runtime/float_param.h"
#include "runtime/gl_entry_points.h"
#include "runtime/gl_state_enums.h"
#include "runtime/int_param.h"
#include "runtime/vrk_class_ids.h"

namespace {

// Chunk ids of the saved document. The base part, commands group and state list are top-level
// chunks, and each state group sits in its own CHUNK_STATE_GROUP chunk inside CHUNK_STATES.
constexpr uint32_t CHUNK_BASE = 0x1000;
constexpr uint32_t CHUNK_COMMANDS = 0x2000;
constexpr uint32_t CHUNK_STATES = 0x3000;
constexpr uint32_t CHUNK_STATE_GROUP = 0x4000;

// Parameter id of "Command" in the commands group. Toggles take ids FIRST_TOGGLE..LAST_TOGGLE, and
// toggle id maps to state type id - 1, so toggle 3 drives type 2, the culling case of apply_state.
constexpr int PARAM_COMMAND = 0;
constexpr int FIRST_TOGGLE = 1;
constexpr int LAST_TOGGLE = StateParamGroup::STATE_TYPE_COUNT;
constexpr GLbitfield ALL_ATTRIB_GROUPS = 0xFFFFF;

// Choice tables: a group's stored choice value is the index, so a "Front Face" of 1 gives GL_CW.
// Values outside a table fail the whole group in StateReader::choice.
const GLenum FRONT_FACES[] = {GL_CCW, GL_CW};
const GLenum CULL_FACES[] = {GL_FRONT, GL_BACK};
const GLenum FOG_HINTS[] = {GL_FASTEST, GL_NICEST};
const GLenum STENCIL_OPS[] = {GL_ZERO, GL_KEEP,   GL_REPLACE,   GL_INCR,
                              GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum LOGIC_OPS[] = {GL_CLEAR,        GL_AND,          GL_AND_REVERSE, GL_COPY,
                            GL_AND_INVERTED, GL_NOOP,         GL_XOR,         GL_OR,
                            GL_NOR,          GL_EQUIV,        GL_INVERT,      GL_OR_REVERSE,
                            GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND,        GL_SET};

// Reads a state group's parameters by index, checking that each is there and of the kind
// its type reads: documents can store any parameters under a state type.
class StateReader {
 public:
  // Reads are made at one time for the whole group, so every value apply_state issues comes from
  // the same frame.
  StateReader(StateParamGroup* group, int time) : m_group(group), m_time(time) {}

  int integer(int index) {
    ParamC* param = of_kind(index, PARAM_TYPE_INT);
    int value = 0;
    // On a missing or wrong-kind parameter the value stays 0. The read still returns, so
    // apply_state can read every parameter and check ok() once.
    if (param != nullptr) static_cast<IntParamC*>(param)->get_val(m_time, value);
    return value;
  }
  float real(int index) {
    ParamC* param = of_kind(index, PARAM_TYPE_FLOAT);
    float value = 0.0f;
    if (param != nullptr) static_cast<FloatParamC*>(param)->get_val(m_time, value);
    return value;
  }
  ColorC colour(int index) {
    ParamC* param = of_kind(index, PARAM_TYPE_COLOR);
    ColorC value;
    if (param != nullptr) static_cast<ColorParamC*>(param)->get_val(m_time, value);
    return value;
  }
  bool flag(int index) { return integer(index) != 0; }
  // The OpenGL constant of a choice; a value without one fails the group.
  template <size_t N>
  GLenum choice(int index, const GLenum (&table)[N]) {
    const int value = integer(index);
    // For example, a stencil op value of 8 against the eight-entry STENCIL_OPS fails the group;
    // table[0] is returned only so the caller has some value until it checks ok().
    if (value < 0 || value >= static_cast<int>(N)) {
      m_ok = false;
      return table[0];
    }
    return table[value];
  }

  bool ok() const { return m_ok; }

 private:
  ParamC* of_kind(int index, int kind) {
    ParamC* param = m_group->get_parameter(index);
    if (param == nullptr || param->get_type() != kind) {
      // m_ok only ever goes from true to false, so one bad parameter anywhere in the group is
      // enough for ok() to report failure.
      m_ok = false;
      return nullptr;
    }
    return param;
  }

  StateParamGroup* m_group;
  int m_time;
  bool m_ok = true;
};

void enable_if(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// The point-parameter calls through the core entry points of OpenGL 1.4, or through the
// extension's own where only the extension is there. False when neither is available.
bool set_point_parameters(float min_size, float max_size, const float attenuation[3],
                          float fade_threshold) {
  // The core path needs both the version and non-null entry points, since GLEW can report a
  // version whose functions did not load.
  if (GLEW_VERSION_1_4 && glPointParameterf != nullptr && glPointParameterfv != nullptr) {
    glPointParameterf(GL_POINT_SIZE_MIN, min_size);
    glPointParameterf(GL_POINT_SIZE_MAX, max_size);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, fade_threshold);
    return true;
  }
  if (glPointParameterfARB != nullptr && glPointParameterfvARB != nullptr) {
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, min_size);
    glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, max_size);
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, fade_threshold);
    return true;
  }
  return false;
}

}  // namespace

// Returned to the caller with no state groups yet; create() hands out effects through this
// function.
CoreObjectC* CreateRenderStateEffect() { return new RenderStateEffect(); }

RenderStateEffect::RenderStateEffect() {
  // Group id 0, the id update_notify listens to.
  m_commands = new StateParamGroup(this, 0);
  m_commands->set_name("Commands");
  IntParamC* command =
      IntParamC::create(m_commands, "Command", COMMAND_NONE, PARAM_COMMAND, 2, false, 0, 6, 1);
  const char* const labels[] = {"None",          "Push State",    "Pop State",  "Set State",
                                "Push+Set State", "Pop+Set State", "Reset State"};
  // Label index equals the RenderCommand value, 0 "None" through 6 "Reset State".
  for (int i = 0; i < 7; ++i) command->add_label(i, labels[i]);
  m_commands->add_parameter(command);
}

// The base is copied from source, but m_commands and m_entries are left empty here; restore()
// fills them with the source's pointers.
RenderStateEffect::RenderStateEffect(RenderStateEffect* source) : EffectC(source) {}

RenderStateEffect::~RenderStateEffect() {
  // An undo copy holds pointers handed over by restore() and owns none of them.
  if (is_undo_copy()) return;
  release_object(m_commands);
  delete_entries();
}

void RenderStateEffect::delete_entries() {
  // Releases inactive entries' groups too, since deactivation keeps a group alive.
  for (StateEntry& entry : m_entries) release_object(entry.group);
  m_entries.clear();
}

void RenderStateEffect::sort_entries() {
  // A stable sort, so entries of the same type keep their relative order. Keeping the list ordered
  // by type fixes the order ApplyStates issues calls in and the order the groups are listed.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const StateEntry& a, const StateEntry& b) { return a.type < b.type; });
}

CoreObjectC* RenderStateEffect::create() { return CreateRenderStateEffect(); }

EditableC* RenderStateEffect::create_undo_copy() { return new RenderStateEffect(this); }

void RenderStateEffect::copy(EditableC* other) {
  auto* effect = static_cast<RenderStateEffect*>(other);
  if (effect == this) return;
  EffectC::copy(other);
  // Only the parameter values are copied into the existing commands group; the group object itself
  // is kept.
  if (m_commands != nullptr && effect->m_commands != nullptr) m_commands->copy(effect->m_commands);
  if (is_undo_copy()) {
    // An undo copy does not own its entries' groups, so they are dropped without release.
    m_entries.clear();
  } else {
    delete_entries();
  }
  // Only active entries with a group are carried over, each as a fresh group owned by this effect.
  // Inactive settings of the source are therefore not copied.
  for (const StateEntry& entry : effect->m_entries) {
    if (!entry.active || entry.group == nullptr) continue;
    auto* group = new StateParamGroup(this, entry.type);
    group->copy(entry.group);
    group->set_parent(this);
    m_entries.push_back(StateEntry{entry.type, true, group});
  }
}

void RenderStateEffect::restore(EditableC* other) {
  auto* effect = static_cast<RenderStateEffect*>(other);
  EffectC::restore(other);
  // Takes the source's commands group and active entries' groups as pointers rather than copies.
  // The source's inactive entries are not taken over.
  m_commands = effect->m_commands;
  m_entries.clear();
  for (const StateEntry& entry : effect->m_entries) {
    if (entry.active) m_entries.push_back(entry);
  }
}

int RenderStateEffect::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_BASE, 1);
  EffectC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_COMMANDS, 1);
  m_commands->save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_STATES, 1);
  uint32_t active = 0;
  // The count written must equal the number of entries the loop below writes, so both skip
  // inactive entries the same way.
  for (const StateEntry& entry : m_entries) active += entry.active ? 1 : 0;
  writer->write_u32(active);
  for (const StateEntry& entry : m_entries) {
    if (!entry.active) continue;
    // The type precedes its group's chunk. load reads it back to name the group before opening
    // that chunk.
    writer->write_u32(static_cast<uint32_t>(entry.type));
    writer->begin_chunk(CHUNK_STATE_GROUP, 1);
    entry.group->save(writer);
    writer->end_chunk();
  }
  // The status of closing CHUNK_STATES is the one returned.
  return writer->end_chunk();
}

int RenderStateEffect::load(ChunkReaderC* reader) {
  // Both are emptied first, so the chunk readers below fill a clean effect and entries from an
  // earlier document cannot mix in.
  m_commands->clear_parameters();
  delete_entries();

  using Effect = RenderStateEffect;
  static constexpr ChunkReadC<Effect> CHUNKS[] = {
      {CHUNK_BASE, 1, [](Effect& effect, ChunkReaderC* reader) { return effect.EffectC::load(reader); }},
      {CHUNK_COMMANDS, 1,
       [](Effect& effect, ChunkReaderC* reader) { return effect.m_commands->load(reader); }},
      {CHUNK_STATES, 1,
       [](Effect& effect, ChunkReaderC* reader) {
         // The stored count is not trusted: an entry is read only while the chunk still
         // holds one (a read past its end would fail the whole document).
         const int64_t end = reader->tell() + reader->get_chunk_size();
         uint32_t count = 0;
         const int result = reader->read_u32(count);
         // An entry is attempted only while at least 16 bytes remain before the chunk's end. A
         // read failure of the count skips the loop, and that count status is what the reader
         // returns.
         for (uint32_t i = 0; result == IO_OK && i < count && reader->tell() + 16 <= end; ++i) {
           uint32_t stored_type = 0;
           if (reader->read_u32(stored_type) != IO_OK) break;
           const int type = static_cast<int>(stored_type);
           // A type outside the table names no group; its group keeps the stored name.
           const char* name = StateParamGroup::GetStateName(type);
           auto* group = new StateParamGroup(&effect, type);
           group->set_name(name != nullptr ? name : "");
           // The group is released here because it was never added to m_entries.
           if (reader->open_chunk() != IO_OK) {
             release_object(group);
             break;
           }
           const int group_status = group->load(reader);
           reader->close_chunk();
           // The entry is kept even when its group's load failed; reading stops after it.
           effect.m_entries.push_back(StateEntry{type, true, group});
           if (group_status != IO_OK) break;
         }
         return result;
       }},
  };
  bool stopped_by_read = false;
  const int status = load_chunk_table(reader, *this, CHUNKS, &stopped_by_read);
  // When the chunk table stopped on a read, the entries are left unsorted and the toggles are not
  // synced.
  if (stopped_by_read) return status;
  sort_entries();
  // Brings the loaded entries' active flags in line with the loaded toggles, so an entry whose
  // toggle is off, or absent, becomes inactive.
  SyncStateToggles();
  return status;
}

int RenderStateEffect::get_param_group_count() {
  // One for the commands group plus one per active entry. Entries of types 1 (active), 3
  // (inactive) and 5 (active) give 3.
  int count = 1;
  for (const StateEntry& entry : m_entries) count += entry.active ? 1 : 0;
  return count;
}

ParamGroupC* RenderStateEffect::get_param_group(int index) {
  if (index == 0) return m_commands;
  int seen = 0;
  for (const StateEntry& entry : m_entries) {
    if (!entry.active) continue;
    // Index k is the k-th active entry in type order. With the entries above, index 2 returns the
    // type 5 group and index 3 returns null.
    if (++seen == index) return entry.group;
  }
  return nullptr;
}

ClassIdC RenderStateEffect::get_class_id() { return CLASS_RENDER_STATE_EFFECT; }
const char* RenderStateEffect::get_class_name() { return "VRK Render State"; }
void RenderStateEffect::set_default_file(int, FileHandleC*) {}
ParamC* RenderStateEffect::get_default_param(int) { return nullptr; }
bool RenderStateEffect::hit_test(const Vector2C&) { return false; }
int RenderStateEffect::initialize(int, DeviceContextC*, TimeContextC*) { return 0; }
Box2C RenderStateEffect::get_bbox() { return m_bbox; }
Matrix2x3C* RenderStateEffect::get_transform_matrix() { return &m_matrix; }

int RenderStateEffect::update_notify(int group_id, int param_id, int time) {
  // Only the groups with id 0 are listened to: the commands group (and, as it has always
  // been, the alpha state group, which shares the id).
  if (group_id != 0) return 0;
  // Any other parameter of the commands group is a toggle, so the entries are re-synced to the
  // toggles.
  if (param_id == PARAM_COMMAND) {
    OnCommandChanged(command_at(time));
  } else {
    SyncStateToggles();
  }
  return 0;
}

int RenderStateEffect::command_at(int time) {
  ParamC* param = m_commands != nullptr ? m_commands->get_parameter(0) : nullptr;
  // A commands group that is missing, empty or with a non-integer first parameter reads as "None",
  // so do_frame does nothing.
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return COMMAND_NONE;
  int value = COMMAND_NONE;
  static_cast<IntParamC*>(param)->get_val(time, value);
  return value;
}

void RenderStateEffect::OnCommandChanged(int command) {
  // The three set commands show the toggles. Other known commands remove them, which through the
  // sync below deactivates every entry without releasing its group. Out-of-range values change no
  // toggles.
  if (command == COMMAND_SET || command == COMMAND_PUSH_SET || command == COMMAND_POP_SET) {
    AddStateToggles();
  } else if (command >= COMMAND_NONE && command <= COMMAND_RESET) {
    RemoveStateToggles();
  }
  SyncStateToggles();
}

void RenderStateEffect::AddStateToggles() {
  // Adds toggles only while "Command" is the sole parameter, so a repeated set command does not
  // duplicate them. New toggles start at 0, and the sync that follows deactivates every entry.
  if (m_commands->get_parameter_count() != 1) return;
  for (int id = FIRST_TOGGLE; id <= LAST_TOGGLE; ++id) {
    IntParamC* toggle = IntParamC::create(m_commands, StateParamGroup::GetStateName(id - 1), 0, id,
                                          2, false, 0, 1, 1);
    toggle->add_label(0, "Inactive");
    toggle->add_label(1, "Active");
    m_commands->add_parameter(toggle);
  }
}

void RenderStateEffect::RemoveStateToggles() {
  // Removes from the end until only "Command", at index 0, remains.
  while (m_commands->get_parameter_count() > 1) {
    m_commands->remove_parameter(m_commands->get_parameter_count() - 1);
  }
}

void RenderStateEffect::ActivateState(int type) {
  for (StateEntry& entry : m_entries) {
    // A type that already has an entry is reactivated with its earlier group values.
    if (entry.type == type) {
      entry.active = true;
      return;
    }
  }
  StateParamGroup* group = StateParamGroup::CreateStateParameters(this, type);
  // No entry is added when the group cannot be created for the type.
  if (group == nullptr) return;
  m_entries.push_back(StateEntry{type, true, group});
  sort_entries();
}

void RenderStateEffect::SyncStateToggles() {
  for (int id = FIRST_TOGGLE; id <= LAST_TOGGLE; ++id) {
    ParamC* param = m_commands->find_parameter(id);
    int value = 0;
    if (param != nullptr && param->get_type() == PARAM_TYPE_INT) {
      // Toggles are read at time 0 whatever the frame time. A missing or non-integer toggle counts
      // as 0.
      static_cast<IntParamC*>(param)->get_val(0, value);
    }
    if (value != 0) {
      ActivateState(id - 1);
      continue;
    }
    for (StateEntry& entry : m_entries) {
      // Switching off only clears active, keeping the group's values for when the toggle is turned
      // on again.
      if (entry.type == id - 1) entry.active = false;
    }
  }
}

void RenderStateEffect::do_frame(int time, DeviceContextC* device_context, TimeContextC*) {
  if (device_context == nullptr || device_context->get_device(CLASS_OPENGL_DEVICE) == nullptr) {
    return;
  }
  if (!m_extensions_initialized) {
    if (!load_gl_entry_points()) return;  // tried again next frame
    m_extensions_initialized = true;
  }
  // The command is read at the frame's time, so an animated "Command" can push on one frame and
  // pop on another.
  switch (command_at(time)) {
    case COMMAND_PUSH:
      glPushAttrib(ALL_ATTRIB_GROUPS);
      break;
    case COMMAND_POP:
      glPopAttrib();
      break;
    case COMMAND_SET:
      ApplyStates(time);
      break;
    case COMMAND_PUSH_SET:
      glPushAttrib(ALL_ATTRIB_GROUPS);
      ApplyStates(time);
      break;
    case COMMAND_POP_SET:
      glPopAttrib();
      ApplyStates(time);
      break;
    case COMMAND_RESET: {
      // Leaves one level: the player's own push around the frame.
      GLint depth = 0;
      glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
      // For example, a depth of 4 pops 3 times and leaves depth 1. A depth of 0 or 1 pops nothing.
      for (GLint i = 1; i < depth; ++i) glPopAttrib();
      break;
    }
    default:
      break;
  }
}

void RenderStateEffect::ApplyStates(int time) {
  for (const StateEntry& entry : m_entries) {
    // apply_state's result is ignored, so a group that fails its checks simply issues nothing this
    // frame.
    if (entry.active && entry.group != nullptr) apply_state(entry.type, entry.group, time);
  }
}

bool RenderStateEffect::apply_state(int type, StateParamGroup* group, int time) {
  StateReader r(group, time);
  switch (type) {
    case 0: {
      const bool on = r.flag(0);
      const GLenum function = r.choice(1, COMPARE_FUNCTION_ENUMS);
      const float reference = r.real(2);
      // Each case reads all its parameters before checking ok(), so a group with a bad parameter
      // changes no OpenGL state at all.
      if (!r.ok()) return false;
      if (on) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(function, reference);
      } else {
        glDisable(GL_ALPHA_TEST);
      }
      return true;
    }
    case 1: {
      const bool on = r.flag(0);
      const GLenum equation = r.choice(1, BLEND_EQUATION_ENUMS);
      const GLenum source = r.choice(2, BLEND_FACTOR_ENUMS);
      const GLenum dest = r.choice(3, BLEND_FACTOR_ENUMS);
      const ColorC colour = r.colour(4);
      const float alpha = r.real(5);
      if (!r.ok()) return false;
      if (!on) {
        glDisable(GL_BLEND);
        return true;
      }
      glEnable(GL_BLEND);
      glBlendFunc(source, dest);
      // The blend equation and constant colour are set only under OpenGL 1.4 with loaded entry
      // points; otherwise only the factors apply. The constant's alpha comes from parameter 5, not
      // from the colour's own alpha.
      if (GLEW_VERSION_1_4 && glBlendEquation != nullptr && glBlendColor != nullptr) {
        glBlendEquation(equation);
        glBlendColor(colour.r, colour.g, colour.b, alpha);
      }
      return true;
    }
    case 2: {
      const bool on = r.flag(0);
      const GLenum front = r.choice(1, FRONT_FACES);
      const GLenum cull = r.choice(2, CULL_FACES);
      if (!r.ok()) return false;
      enable_if(GL_CULL_FACE, on);
      glFrontFace(front);
      glCullFace(cull);
      return true;
    }
    case 3: {
      const bool on = r.flag(0);
      const float start = r.real(1);
      const float end = r.real(2);
      const float density = r.real(3);
      const ColorC colour = r.colour(4);
      const GLenum mode = r.choice(5, FOG_MODE_ENUMS);
      const GLenum hint = r.choice(6, FOG_HINTS);
      if (!r.ok()) return false;
      if (!on) {
        glDisable(GL_FOG);
        return true;
      }
      glEnable(GL_FOG);
      glFogf(GL_FOG_START, start);
      glFogf(GL_FOG_END, end);
      // The fog colour's alpha is always 1, whatever the colour parameter holds.
      const float fog_colour[4] = {colour.r, colour.g, colour.b, 1.0f};
      glFogfv(GL_FOG_COLOR, fog_colour);
      glFogf(GL_FOG_DENSITY, density);
      glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
      glHint(GL_FOG_HINT, hint);
      return true;
    }
    case 4: {
      const bool fill = r.flag(0);
      const bool line = r.flag(1);
      const bool point = r.flag(2);
      const float scale = r.real(3);
      const float bias = r.real(4);
      if (!r.ok()) return false;
      enable_if(GL_POLYGON_OFFSET_FILL, fill);
      enable_if(GL_POLYGON_OFFSET_LINE, line);
      enable_if(GL_POLYGON_OFFSET_POINT, point);
      // The offset values are issued only when at least one of the three offset modes is on.
      if (fill || line || point) glPolygonOffset(scale, bias);
      return true;
    }
    case 5: {
      const bool on = r.flag(0);
      const bool writeable = r.flag(1);
      const GLenum compare = r.choice(2, COMPARE_FUNCTION_ENUMS);
      if (!r.ok()) return false;
      if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compare);
      } else {
        glDisable(GL_DEPTH_TEST);
        // With the test off, the depth function is also set to always pass. The depth write mask
        // below is set in both cases.
        glDepthFunc(GL_ALWAYS);
      }
      glDepthMask(writeable ? GL_TRUE : GL_FALSE);
      return true;
    }
    case 6: {
      const bool red = r.flag(0);
      const bool green = r.flag(1);
      const bool blue = r.flag(2);
      const bool alpha = r.flag(3);
      if (!r.ok()) return false;
      glColorMask(red, green, blue, alpha);
      return true;
    }
    case 7: {
      const bool on = r.flag(0);
      const GLenum function = r.choice(1, COMPARE_FUNCTION_ENUMS);
      const int reference = r.integer(2);
      const int mask = r.integer(3);
      const GLenum fail = r.choice(4, STENCIL_OPS);
      const GLenum depth_fail = r.choice(5, STENCIL_OPS);
      const GLenum depth_pass = r.choice(6, STENCIL_OPS);
      if (!r.ok()) return false;
      if (!on) {
        glDisable(GL_STENCIL_TEST);
        return true;
      }
      glEnable(GL_STENCIL_TEST);
      // The mask's bits pass through the cast, so -1 becomes a mask with every bit set.
      glStencilFunc(function, reference, static_cast<GLuint>(mask));
      glStencilOp(fail, depth_fail, depth_pass);
      return true;
    }
    case 8: {
      const bool on = r.flag(0);
      const GLenum operation = r.choice(1, LOGIC_OPS);
      if (!r.ok()) return false;
      if (on) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(operation);
      } else {
        glDisable(GL_COLOR_LOGIC_OP);
      }
      return true;
    }
    case 9: {
      const bool multisample = r.flag(0);
      const bool polygon = r.flag(1);
      const bool line = r.flag(2);
      const bool point = r.flag(3);
      if (!r.ok()) return false;
      enable_if(GL_MULTISAMPLE, multisample);
      enable_if(GL_POLYGON_SMOOTH, polygon);
      enable_if(GL_LINE_SMOOTH, line);
      enable_if(GL_POINT_SMOOTH, point);
      return true;
    }
    case 10: {
      const float width = r.real(0);
      const bool stipple = r.flag(1);
      const int factor = r.integer(2);   // "LS Pattern" is the factor
      const int pattern = r.integer(3);  // and "LS Factor" the pattern
      if (!r.ok()) return false;
      glLineWidth(width);
      if (stipple) {
        glEnable(GL_LINE_STIPPLE);
        // The cast keeps the low 16 bits of the pattern, so 0x1F0F0 gives 0xF0F0.
        glLineStipple(factor, static_cast<GLushort>(pattern));
      } else {
        glDisable(GL_LINE_STIPPLE);
      }
      return true;
    }
    case 11: {
      const float size = r.real(0);
      const float min_size = r.real(1);
      const float max_size = r.real(2);
      const float attenuation[3] = {r.real(3), r.real(4), r.real(5)};
      const float fade = r.real(6);
      if (!r.ok()) return false;
      glPointSize(size);
      // Point size is always set. The other point parameters need the extension, and whether
      // set_point_parameters succeeded is not checked.
      if (GLEW_ARB_point_parameters) set_point_parameters(min_size, max_size, attenuation, fade);
      return true;
    }
    case 12: {
      const bool on = r.flag(0);
      const ColorC ambient = r.colour(1);
      const ColorC colour = r.colour(2);
      const bool flat = r.flag(3);
      if (!r.ok()) return false;
      enable_if(GL_LIGHTING, on);
      const float model[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model);
      glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
      // Sets the current colour too, which later drawing without its own colour will use.
      glColor4f(colour.r, colour.g, colour.b, colour.a);
      return true;
    }
    case 13: {
      const bool normalize = r.flag(0);
      const int mode = r.integer(1);
      if (!r.ok()) return false;
      enable_if(GL_NORMALIZE, normalize);
      // Mode 1 selects lines, mode 2 points, and any other value, including 0 and negatives,
      // fills.
      glPolygonMode(GL_FRONT_AND_BACK, mode == 1 ? GL_LINE : mode == 2 ? GL_POINT : GL_FILL);
      return true;
    }
    case 14: {
      const ColorC emissive = r.colour(0);
      const ColorC ambient = r.colour(1);
      const ColorC diffuse = r.colour(2);
      const ColorC highlight = r.colour(3);
      const float shininess = r.real(4);
      if (!r.ok()) return false;
      auto material = [](GLenum which, const ColorC& c) {
        const float values[4] = {c.r, c.g, c.b, c.a};
        glMaterialfv(GL_FRONT_AND_BACK, which, values);
      };
      material(GL_EMISSION, emissive);
      material(GL_AMBIENT, ambient);
      material(GL_DIFFUSE, diffuse);
      material(GL_SPECULAR, highlight);
      // OpenGL's shininess runs from 0 to 128, so the parameter is scaled: 0.5 gives 64.
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess * 128.0f);
      return true;
    }
    default:
      // Types outside 0..14 have no calls and issue nothing.
      return false;
  }
}
