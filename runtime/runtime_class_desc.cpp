/*
 * Answers each descriptor query from the record handed to the constructor. The maker's texts are
 * the exception: every runtime class takes them from the OpenGL device's constants.
 */
#include "runtime/runtime_class_desc.h"

#include "runtime/opengl_device_desc.h"

CoreObjectC* RuntimeClassDescC::create() { return m_info.create(); }
int RuntimeClassDescC::get_class_type() const { return m_info.class_type; }
ClassIdC RuntimeClassDescC::get_class_id() const { return m_info.class_id; }
SuperClassIdC RuntimeClassDescC::get_super_class_id() const { return m_info.super_class_id; }
const char* RuntimeClassDescC::get_name() const { return m_info.name; }
// The record holds a single name, so the long name repeats it.
const char* RuntimeClassDescC::get_long_name() const { return m_info.name; }

// The runtime's own classes share one maker.
const char* RuntimeClassDescC::get_author() const { return OPENGL_DEVICE_AUTHOR; }
const char* RuntimeClassDescC::get_copyright() const { return OPENGL_DEVICE_COPYRIGHT; }
const char* RuntimeClassDescC::get_web_url() const { return OPENGL_DEVICE_WEB_URL; }

const char* RuntimeClassDescC::get_help_url() const { return m_info.help_url; }
// Runtime classes declare no extensions and no required interfaces; the per-index getters answer
// null and CLASS_NONE whatever the index.
int RuntimeClassDescC::get_extension_count() const { return 0; }
const char* RuntimeClassDescC::get_extension(int) const { return nullptr; }
int RuntimeClassDescC::get_required_interface_count() const { return 0; }
const ClassIdC* RuntimeClassDescC::get_required_interface(int) const { return &CLASS_NONE; }
