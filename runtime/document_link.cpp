/*
 * Stores the three document pointers a device window is given and replays initialisation over
 * them. The scene's effects go first, then each file's importable, all under one time context
 * built from the scene's tempo, beat division and timing word.
 */
#include "runtime/document_link.h"

#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/importable.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"

void DocumentLinkC::set_scene(SceneC* scene) { m_scene = scene; }

void DocumentLinkC::set_file_list(FileListC* file_list) { m_file_list = file_list; }

void DocumentLinkC::set_device_context(DeviceContextC* device_context) {
  m_device_context = device_context;
}

void DocumentLinkC::initialize(int reason) {
  if (m_scene == nullptr || m_file_list == nullptr || m_device_context == nullptr) return;
  TimeContextC time_context(m_scene->get_tempo(), m_scene->get_beat_division(),
                            m_scene->get_timing_word());
  m_scene->initialize_effects(reason, m_device_context, &time_context);
  for (int i = 0; i < m_file_list->get_file_count(); ++i) {
    FileHandleC* handle = m_file_list->get_file(i);
    // Null handles and folder entries without an importable are skipped.
    ImportableC* importable = handle != nullptr ? handle->get_importable() : nullptr;
    if (importable != nullptr) importable->initialize(reason, m_device_context, &time_context);
  }
}
