/*
 * Keeps a whole nested composition as an importable file: the importer owns one SceneC and
 * forwards copy, restore, save, load and initialize to it. get_reference_file_count and
 * get_reference_file share one walk, for_each_reference, over the scene's layers, effects, groups
 * and file parameters, so both see the files in the same order. scene_of lets other classes reach
 * the scene behind any importable, answering null for every other class.
 */
#include "runtime/scene_import.h"

#include <cstdint>
#include <cstdio>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/effect.h"
#include "runtime/file_key.h"
#include "runtime/file_param.h"
#include "runtime/key_controller.h"
#include "runtime/layer.h"
#include "runtime/param.h"
#include "runtime/param_group.h"
#include "runtime/scene.h"

namespace {

constexpr uint32_t CHUNK_SCENE = 0x1000;

// Shared by every Scene importer, as callers expect of get_info().
char g_info[256];

}  // namespace

SceneImportC::SceneImportC() : m_scene(new SceneC()) {}

// The undo copy holds its own undo clone of the source's scene, which its destructor releases like
// any other.
SceneImportC::SceneImportC(SceneImportC* source)
    : ImportableC(source),
      m_scene(static_cast<SceneC*>(source->get_scene()->clone_for_undo())) {}

SceneImportC::~SceneImportC() { release_object(m_scene); }

CoreObjectC* SceneImportC::create() { return new SceneImportC(); }

EditableC* SceneImportC::create_undo_copy() { return new SceneImportC(this); }

void SceneImportC::copy(EditableC* other) {
  // Both cast other without checking its class, so callers must pass another SceneImportC.
  m_scene->copy(static_cast<SceneImportC*>(other)->get_scene());
}

void SceneImportC::restore(EditableC* other) {
  m_scene->restore(static_cast<SceneImportC*>(other)->get_scene());
}

int SceneImportC::save(ChunkWriterC* writer) {
  // The scene's chunks nest inside this one; the answer is end_chunk's status, not the scene's.
  writer->begin_chunk(CHUNK_SCENE, 1);
  m_scene->save(writer);
  return writer->end_chunk();
}

int SceneImportC::load(ChunkReaderC* reader) {
  // The lambda reaches m_scene directly, so a scene must exist before load, which both
  // constructors ensure.
  static constexpr ChunkReadC<SceneImportC> CHUNKS[] = {
      {CHUNK_SCENE, 1,
       [](SceneImportC& importer, ChunkReaderC* reader) { return importer.m_scene->load(reader); }},
  };
  return load_chunk_table(reader, *this, CHUNKS);
}

const char* SceneImportC::get_file_name() { return m_scene->get_name(); }

bool SceneImportC::load_file(const char*, ImportInterfaceC*) { return false; }

bool SceneImportC::create_file(int) {
  // Only the name changes; a fresh importer keeps SceneC's defaults such as 640 x 480 and 20480
  // ticks.
  m_scene->set_name("Scene");
  return true;
}

bool SceneImportC::edit_properties(DeviceContextC*, TimeContextC*, ImportInterfaceC*) {
  return true;
}

bool SceneImportC::has_properties() { return true; }

int SceneImportC::initialize(int reason, DeviceContextC* device_context,
                             TimeContextC* time_context) {
  m_scene->initialize_effects(reason, device_context, time_context);
  return 0;
}

template <typename Visit>
int SceneImportC::for_each_reference(Visit visit) {
  // count is the number of files visited so far; the visit that answers true is counted as well,
  // so the result is its position plus one.
  int count = 0;
  for (int l = 0; l < m_scene->get_layer_count(); ++l) {
    LayerC* layer = m_scene->get_layer(l);
    if (layer == nullptr) continue;
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectC* effect = layer->get_effect(e);
      if (effect == nullptr) continue;
      for (int g = 0; g < effect->get_param_group_count(); ++g) {
        ParamGroupC* group = effect->get_param_group(g);
        if (group == nullptr) continue;
        for (int p = 0; p < group->get_parameter_count(); ++p) {
          ParamC* param = group->get_parameter(p);
          // Only file parameters can name a referenced file; null entries at any level are passed
          // over.
          if (param == nullptr || param->get_type() != PARAM_TYPE_FILE) continue;
          auto* file_param = static_cast<FileParamC*>(param);
          KeyControllerC* controller = file_param->get_controller();
          // An animated parameter without a controller falls back to its value at time 0.
          if ((file_param->get_flags() & PARAM_ANIMATED) != 0 && controller != nullptr) {
            // Animated: the keys name the files; the unanimated value is not in force.
            for (int k = 0; k < controller->get_key_count(); ++k) {
              FileKeyC* key = FileKeyC::cast(controller->get_key(k));
              if (key == nullptr || key->get_file() == nullptr) continue;
              // A file named by several keys or parameters is visited once for each, so counts and
              // indices include repeats.
              if (visit(key->get_file())) return count + 1;
              ++count;
            }
          } else if (FileHandleC* file = file_param->get_file_handle(0)) {
            if (visit(file)) return count + 1;
            ++count;
          }
        }
      }
    }
  }
  return count;
}

int SceneImportC::get_reference_file_count() {
  // The visitor never stops the walk, so the result is the total.
  return for_each_reference([](FileHandleC*) { return false; });
}

// Each call walks from the start again. Example with three references: index 1 stops at the second
// visit, while index 3 visits all three and leaves found null.
FileHandleC* SceneImportC::get_reference_file(int index) {
  if (index < 0) return nullptr;
  FileHandleC* found = nullptr;
  int position = 0;
  for_each_reference([&](FileHandleC* file) {
    if (position++ != index) return false;
    found = file;
    return true;
  });
  return found;
}

SuperClassIdC SceneImportC::get_super_class_id() { return SUPERCLASS_IMPORT; }

ClassIdC SceneImportC::get_class_id() { return CLASS_SCENE_IMPORT; }

const char* SceneImportC::get_class_name() { return "Scene"; }

const char* SceneImportC::get_info() {
  // Each call on any Scene importer overwrites the text, so a caller must copy it before the next
  // call.
  std::snprintf(g_info, sizeof(g_info), "%d x %d, %d layers", m_scene->get_width(),
                m_scene->get_height(), m_scene->get_layer_count());
  return g_info;
}

void SceneImportC::eval_state(int, DeviceContextC*, TimeContextC*) {}

int SceneImportC::get_duration(TimeContextC*) { return m_scene->get_length(); }

double SceneImportC::get_start_label(TimeContextC*) { return 0.0; }

double SceneImportC::get_end_label(TimeContextC*) {
  // 64-bit, so a long scene with a large timing word cannot overflow the product.
  const int64_t product =
      static_cast<int64_t>(m_scene->get_length()) * m_scene->get_timing_word();
  // Example: 20480 ticks with timing word 2 gives 40960 / 256 = 160; the integer division
  // truncates first, so 1000 x 3 = 3000 gives 11, not 11.72.
  return static_cast<double>(product / 256);
}

ClassIdC SceneImportC::get_default_effect() { return CLASS_SCENE_EFFECT; }

bool SceneImportC::equals(ImportableC*) { return false; }

SceneC* SceneImportC::get_scene() { return m_scene; }

SceneC* SceneImportC::scene_of(ImportableC* importable) {
  // The class id is checked before the cast, so importables of other classes answer null.
  if (importable == nullptr || importable->get_class_id() != CLASS_SCENE_IMPORT) return nullptr;
  return static_cast<SceneImportC*>(importable)->get_scene();
}
