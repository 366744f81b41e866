/*
 * Builds, copies and stores the parameter groups of a render-state effect, each an ordered list of
 * parameters the group owns. CreateStateParameters names a new group after one of 15 state types
 * and fills it through StateBuilder, where a parameter's id is its position. A stored group may
 * hold any mix of parameters, so save writes each one's kind, name and style ahead of its data.
 * load_parameters rebuilds each parameter from those through CreateParameter, which copy also
 * uses. Undo copies share the parameter pointers handed over by restore and never release them.
 */
#include "plugins/image/state_param_group.h"

#include <memory>
#include <string>

#include "runtime/blend_factor_names.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/text_param.h"
#include "runtime/vector2_param.h"
#include "runtime/vector3_param.h"

namespace {

constexpr uint32_t CHUNK_GROUP = 0x1000;
constexpr uint32_t CHUNK_PARAMS = 0x1500;
constexpr uint32_t CHUNK_FIRST_PARAM = 0x2000;
constexpr size_t NAME_LIMIT = 255;
constexpr uint32_t STRING_BUFFER_SIZE = 65536;

// Indexed by state type. The array's size is STATE_TYPE_COUNT, so a name left out would be a null
// entry, and GetStateName and CreateStateParameters would return null for that type.
const char* const STATE_NAMES[StateParamGroup::STATE_TYPE_COUNT] = {
    "Alpha State",   "Blending State",          "Cull State",   "Fog State",
    "Polygon Offset State", "ZBuffer State",    "Color Mask State", "Stencil State",
    "Logical Operation State", "Smooth State",  "Line State",   "Point State",
    "Lighting State", "Misc State",             "Material State",
};

// Each label's position is the int value it names; in COMPARE, 7 is "ALWAYS", the default several
// tests below use.
const char* const FALSE_TRUE[] = {"False", "True"};
const char* const DISABLED_ENABLED[] = {"Disabled", "Enabled"};
const char* const COMPARE[] = {"NEVER", "LESS", "EQUAL", "LEQUAL",
                               "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"};
const char* const EQUATIONS[] = {"FUNC_ADD", "FUNC_SUBTRACT", "FUNC_REVERSE_SUBTRACT", "MIN",
                                 "MAX"};
const char* const FRONT_FACES[] = {"CCW", "CW"};
const char* const CULL_FACES[] = {"FRONT", "BACK"};
const char* const FOG_MODES[] = {"LINEAR", "EXP", "EXPSQR"};
const char* const FOG_HINTS[] = {"PER_VERTEX", "PER_PIXEL"};
const char* const STENCIL_OPS[] = {"ZERO", "KEEP",  "REPLACE",   "INCR",
                                   "DECR", "INVERT", "INCR_WRAP", "DECR_WRAP"};
const char* const LOGIC_OPS[] = {"CLEAR", "AND",   "AND_REVERSE", "COPY",         "AND_INVERTED",
                                 "NOOP",  "XOR",   "OR",          "NOR",          "EQUIV",
                                 "INVERT", "OR_REVERSE", "COPY_INVERTED", "OR_INVERTED", "NAND",
                                 "SET"};
const char* const RENDER_MODES[] = {"FILL", "LINE", "POINT"};

// Builds a state group's parameters in order; the id of each is its index.
class StateBuilder {
 public:
  explicit StateBuilder(StateParamGroup* group) : m_group(group) {}

  // Adds an int parameter limited to 0 to count - 1, with one label per value. count defaults to
  // the whole label list; a smaller count, as for the blend destination, offers only the first
  // labels.
  template <size_t N>
  void labelled(const char* name, int value, const char* const (&labels)[N], int count = N) {
    IntParamC* param = IntParamC::create(m_group, name, value, next_id(), 2, true, 0, count - 1, 1);
    for (int i = 0; i < count; ++i) param->add_label(i, labels[i]);
    m_group->add_parameter(param);
  }
  void plain_int(const char* name, int value, int min = 0, int max = 0) {
    m_group->add_parameter(IntParamC::create(m_group, name, value, next_id(), 1, true, min, max, 1));
  }
  void real(const char* name, float value, float min = 0.0f, float max = 0.0f) {
    m_group->add_parameter(
        FloatParamC::create(m_group, name, value, next_id(), 1, true, min, max, 0.01f));
  }
  void colour(const char* name, const ColorC& value) {
    m_group->add_parameter(ColorParamC::create(m_group, name, value, next_id(), 0x10, true));
  }

 private:
  // The id is the number of parameters already in the group, so the builder hands out ids 0, 1, 2
  // in order of adding. This holds only while the group starts empty and nothing is removed
  // between adds.
  int next_id() { return m_group->get_parameter_count(); }
  StateParamGroup* m_group;
};

// Case numbers follow the order of STATE_NAMES, and the order of calls in each case fixes the ids:
// in case 0, Alpha Test is 0, Test Function 1 and Reference 2. Moving or inserting a line changes
// the ids after it, and with them the chunk ids save writes. An unknown type adds nothing.
void build_state(StateBuilder& b, int type) {
  switch (type) {
    case 0:
      b.labelled("Alpha Test", 0, FALSE_TRUE);
      b.labelled("Test Function", 7, COMPARE);
      b.real("Reference", 0.0f, 0.0f, 1.0f);
      break;
    case 1:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.labelled("Equation", 0, EQUATIONS);
      b.labelled("Source", 1, BLEND_FACTOR_NAMES);
      b.labelled("Dest", 0, BLEND_FACTOR_NAMES, DESTINATION_BLEND_FACTOR_COUNT);
      b.colour("Color", ColorC(0, 0, 0, 0));
      b.real("Alpha", 0.0f, 0.0f, 1.0f);
      break;
    case 2:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.labelled("Front Face", 0, FRONT_FACES);
      b.labelled("Cull Face", 1, CULL_FACES);
      break;
    case 3:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.real("Start", 1.0f);
      b.real("End", 1000.0f);
      b.real("Density", 1.0f);
      b.colour("Color", ColorC(0, 0, 0, 0));
      b.labelled("Apply Function", 0, FOG_MODES);
      b.labelled("Density Function", 0, FOG_HINTS);
      break;
    case 4:
      b.labelled("Fill", 0, DISABLED_ENABLED);
      b.labelled("Line", 0, DISABLED_ENABLED);
      b.labelled("Point", 0, DISABLED_ENABLED);
      b.real("Scale", -1.0f);
      b.real("Bias", -2.0f);
      break;
    case 5:
      b.labelled("Enabled", 0, DISABLED_ENABLED);
      b.labelled("Writeable", 0, FALSE_TRUE);
      b.labelled("Compare", 7, COMPARE);
      break;
    case 6:
      b.labelled("Red Mask", 0, DISABLED_ENABLED);
      b.labelled("Green Mask", 0, DISABLED_ENABLED);
      b.labelled("Blue Mask", 0, DISABLED_ENABLED);
      b.labelled("Alpha Mask", 0, DISABLED_ENABLED);
      break;
    case 7:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.labelled("Function", 7, COMPARE);
      b.plain_int("Reference", 0);
      b.plain_int("Mask", -1);
      b.labelled("Stencil Fail", 1, STENCIL_OPS);
      b.labelled("Depth Fail", 1, STENCIL_OPS);
      b.labelled("Depth Pass", 1, STENCIL_OPS);
      break;
    case 8:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.labelled("Operation", 3, LOGIC_OPS);
      break;
    case 9:
      b.labelled("Multisample", 0, DISABLED_ENABLED);
      b.labelled("Polygon", 0, DISABLED_ENABLED);
      b.labelled("Line", 0, DISABLED_ENABLED);
      b.labelled("Point", 0, DISABLED_ENABLED);
      break;
    case 10:
      b.real("Width", 1.0f);
      b.labelled("Line Stipple", 0, DISABLED_ENABLED);
      b.plain_int("LS Pattern", 1, 1, 255);
      b.plain_int("LS Factor", 65535, 0, 65535);
      break;
    case 11:
      b.real("Size", 1.0f);
      b.real("Min Size", 1.0f);
      b.real("Max Size", 1.0f);
      b.real("Distance Attenuation a", 1.0f);
      b.real("Distance Attenuation b", 0.0f);
      b.real("Distance Attenuation c", 0.0f);
      b.real("Fade Threshold Size", 1.0f);
      break;
    case 12:
      b.labelled("Enabled", 0, FALSE_TRUE);
      b.colour("Ambient Color", ColorC(0.2f, 0.2f, 0.2f, 0.0f));
      b.colour("Color", ColorC(1, 1, 1, 0));
      b.labelled("Flat Model", 0, FALSE_TRUE);
      break;
    case 13:
      b.labelled("Normalize", 0, FALSE_TRUE);
      b.labelled("Render Mode", 0, RENDER_MODES);
      break;
    case 14:
      b.colour("Emissive", ColorC(0, 0, 0, 0));
      b.colour("Ambient", ColorC(0.2f, 0.2f, 0.2f, 0.0f));
      b.colour("Diffuse", ColorC(0.8f, 0.8f, 0.8f, 0.0f));
      b.colour("Specular", ColorC(0, 0, 0, 0));
      b.real("Shininess", 0.0f, 0.0f, 1.0f);
      break;
    default:
      break;
  }
}

}  // namespace

// An undo copy shares its source's parameters, so only a group that is not an undo copy releases
// them.
StateParamGroup::~StateParamGroup() {
  if (!is_undo_copy()) clear_parameters();
}

const char* StateParamGroup::GetStateName(int type) {
  if (type < 0 || type >= STATE_TYPE_COUNT) return nullptr;
  return STATE_NAMES[type];
}

// The type is checked before anything is allocated and also serves as the group's id.
StateParamGroup* StateParamGroup::CreateStateParameters(EffectC* parent, int type) {
  const char* name = GetStateName(type);
  if (name == nullptr) return nullptr;
  auto* group = new StateParamGroup(parent, type);
  group->set_name(name);
  StateBuilder builder(group);
  build_state(builder, type);
  return group;
}

// Each kind gets zero defaults, no owner and the given id and style; the data loaded or copied
// afterwards replaces the defaults. Callers skip the null result for an unknown kind.
ParamC* StateParamGroup::CreateParameter(int type, const char* name, int id, int style) {
  ParamC* param = nullptr;
  switch (type) {
    case PARAM_TYPE_INT:
      param = IntParamC::create(nullptr, name, 0, id, style, true, 0, 0, 1);
      break;
    case PARAM_TYPE_FLOAT:
      param = FloatParamC::create(nullptr, name, 0.0f, id, style, true, 0.0f, 0.0f, 0.01f);
      break;
    case PARAM_TYPE_VECTOR2:
      param = Vector2ParamC::create(nullptr, name, Vector2C(0, 0), id, style, true, Vector2C(0, 0),
                                    Vector2C(0, 0), 0.1f);
      break;
    case PARAM_TYPE_VECTOR3:
      param = Vector3ParamC::create(nullptr, name, Vector3C(0, 0, 0), id, style, true,
                                    Vector3C(0, 0, 0), Vector3C(0, 0, 0), 0.1f);
      break;
    case PARAM_TYPE_COLOR:
      param = ColorParamC::create(nullptr, name, ColorC(0, 0, 0, 1), id, style, true);
      break;
    case PARAM_TYPE_TEXT:
      param = TextParamC::create(nullptr, name, name, id, style);
      break;
    case PARAM_TYPE_FILE:
      param = FileParamC::create(nullptr, name, SUPERCLASS_NONE, CLASS_NONE, id, style, false);
      break;
    default:
      break;
  }
  return param;
}

CoreObjectC* StateParamGroup::create() { return new StateParamGroup(); }
EditableC* StateParamGroup::create_undo_copy() { return new StateParamGroup(this); }

// Copying onto itself returns at once, since clearing this group would also clear the source. An
// undo copy only forgets the pointers it shares, while a normal group releases its own. Each
// source parameter is rebuilt through CreateParameter and then copied, so this group owns new
// objects, and parameters of an unknown kind are dropped.
void StateParamGroup::copy(EditableC* other) {
  auto* group = static_cast<StateParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::copy(other);
  if (is_undo_copy()) {
    m_params.clear();
  } else {
    clear_parameters();
  }
  for (ParamC* source : group->m_params) {
    ParamC* param =
        CreateParameter(source->get_type(), source->get_name(), source->get_id(), source->get_style());
    if (param == nullptr) continue;
    param->copy(source);
    param->set_owner(this);
    m_params.push_back(param);
  }
}

// Afterwards both groups hold the same parameter objects; only the one that is not an undo copy
// releases them.
void StateParamGroup::restore(EditableC* other) {
  ParamGroupC::restore(other);
  m_params = static_cast<StateParamGroup*>(other)->m_params;
}

// The params chunk stays open across the loop, so each parameter chunk nests inside it, and the
// final end_chunk closes it and gives the result.
int StateParamGroup::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_GROUP, 1);
  ParamGroupC::save(writer);
  writer->write_u32(get_flags());
  writer->end_chunk();
  writer->begin_chunk(CHUNK_PARAMS, 1);
  writer->write_u32(static_cast<uint32_t>(m_params.size()));
  for (ParamC* param : m_params) {
    // The chunk id is CHUNK_FIRST_PARAM plus the parameter's id: id 3 is written as chunk 0x2003,
    // which load turns back into id 3.
    writer->begin_chunk(CHUNK_FIRST_PARAM + static_cast<uint32_t>(param->get_id()), 1);
    writer->write_u32(static_cast<uint32_t>(param->get_type()));
    // A name is cut at NAME_LIMIT characters, so a 300-character name is stored as its first 255.
    writer->write_string(std::string(param->get_name()).substr(0, NAME_LIMIT).c_str());
    writer->write_u32(static_cast<uint32_t>(param->get_style()));
    param->save(writer);
    writer->end_chunk();
  }
  return writer->end_chunk();
}

int StateParamGroup::load(ChunkReaderC* reader) {
  // Each entry pairs a chunk id and version with its reader. The group entry loads the base part
  // first, then sets the flags only if they were read in full.
  static constexpr ChunkReadC<StateParamGroup> CHUNKS[] = {
      {CHUNK_GROUP, 1,
       [](StateParamGroup& group, ChunkReaderC* reader) {
         group.ParamGroupC::load(reader);
         uint32_t flags = 0;
         const int result = reader->read_u32(flags);
         if (result == IO_OK) group.set_flags(flags);
         return result;
       }},
      {CHUNK_PARAMS, 1,
       [](StateParamGroup& group, ChunkReaderC* reader) { return group.load_parameters(reader); }},
  };
  return ended_well(load_chunk_table(reader, *this, CHUNKS));
}

// New parameters are appended to those the group already holds; nothing is cleared first.
int StateParamGroup::load_parameters(ChunkReaderC* reader) {
  // The stored count is not needed: the parameter chunks themselves say how many there are.
  uint32_t stored_count = 0;
  const int status = reader->read_u32(stored_count);
  if (status != IO_OK) return status;
  // The reader ends every name it reads with a zero: the buffer needs no filling first.
  const std::unique_ptr<char[]> name(new char[STRING_BUFFER_SIZE]);
  // A parameter's chunk id follows its id; its version is not looked at.
  return ended_well(walk_chunks(reader, [this, reader, &name](uint32_t chunk_id, uint32_t) {
    // Chunks below CHUNK_FIRST_PARAM inside the params chunk are passed over without error.
    if (chunk_id < CHUNK_FIRST_PARAM) return IO_OK;
    // This reverses save: chunk 0x2003 gives id 3.
    const int id = static_cast<int>(chunk_id - CHUNK_FIRST_PARAM);
    uint32_t type = 0;
    uint32_t style = 0;
    int result = reader->read_u32(type);
    if (result == IO_OK) result = reader->read_string(name.get(), STRING_BUFFER_SIZE);
    if (result == IO_OK) result = reader->read_u32(style);
    if (result != IO_OK) return result;
    ParamC* param =
        CreateParameter(static_cast<int>(type), name.get(), id, static_cast<int>(style));
    // A parameter of a kind CreateParameter does not know is skipped with IO_OK, and the walk goes
    // on.
    if (param == nullptr) return IO_OK;
    param->set_owner(this);
    // The parameter is appended even when its own load fails, so the group still owns and later
    // releases it; the failing status goes back to walk_chunks.
    result = param->load(reader);
    m_params.push_back(param);
    return result;
  }));
}

int StateParamGroup::get_parameter_count() { return static_cast<int>(m_params.size()); }

ParamC* StateParamGroup::get_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return nullptr;
  return m_params[index];
}

// The group takes ownership: a parameter added here is released by remove_parameter,
// clear_parameters or the destructor.
void StateParamGroup::add_parameter(ParamC* param) {
  if (param != nullptr) m_params.push_back(param);
}

// An index out of range is ignored. The parameter leaves the list before it is released, so the
// list never holds a released pointer.
void StateParamGroup::remove_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return;
  ParamC* param = m_params[index];
  m_params.erase(m_params.begin() + index);
  release_object(param);
}

// A linear search; when ids repeat, the earliest parameter wins.
ParamC* StateParamGroup::find_parameter(int id) {
  for (ParamC* param : m_params) {
    if (param->get_id() == id) return param;
  }
  return nullptr;
}

// The list is emptied after the release so it holds no released pointers.
void StateParamGroup::clear_parameters() {
  for (ParamC* param : m_params) release_object(param);
  m_params.clear();
}
