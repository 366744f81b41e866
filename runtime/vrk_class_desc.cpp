#include "runtime/vrk_class_desc.h"

#include <cstdio>

namespace {

// Build settings of the group's texts.
constexpr const char* VRK_AUTHOR = "VRK";
constexpr const char* VRK_COPYRIGHT = "(c) VRK";
constexpr const char* VRK_WEB_URL = "http://www.vrk.demo/";
constexpr const char* VRK_HELP_FOLDER = "http://www.vrk.demo/help/";

const ClassIdC REQUIRED_DEVICE(0, 10000);  // the OpenGL device
const ClassIdC NO_INTERFACE(0, 0);

}  // namespace

// The record is copied by value, but its names and extension list are pointers, so the texts they
// point to must outlive the descriptor.
VrkClassDescC::VrkClassDescC(const VrkClassInfo& info) : m_info(info) {
  // Joins the help folder and the record's key; a longer result is cut to 127 characters plus the
  // terminator.
  std::snprintf(m_help_url, sizeof(m_help_url), "%s%s", VRK_HELP_FOLDER, info.help_key);
}

CoreObjectC* VrkClassDescC::create() { return m_info.create(); }
// Both creators call the record's function, so each call makes a new object.
CoreObjectC* VrkClassDescC::create_instance() { return m_info.create(); }
int VrkClassDescC::get_class_type() const { return m_info.class_type; }
ClassIdC VrkClassDescC::get_class_id() const { return m_info.class_id; }
SuperClassIdC VrkClassDescC::get_super_class_id() const { return m_info.super_class_id; }
const char* VrkClassDescC::get_name() const { return m_info.name; }
const char* VrkClassDescC::get_long_name() const { return m_info.long_name; }
const char* VrkClassDescC::get_author() const { return VRK_AUTHOR; }
const char* VrkClassDescC::get_copyright() const { return VRK_COPYRIGHT; }
const char* VrkClassDescC::get_web_url() const { return VRK_WEB_URL; }
const char* VrkClassDescC::get_help_url() const { return m_help_url; }
int VrkClassDescC::get_extension_count() const { return m_info.extension_count; }

const char* VrkClassDescC::get_extension(int i) const {
  // Null outside 0..count-1.
  if (i < 0 || i >= m_info.extension_count) return nullptr;
  return m_info.extensions[i];
}

int VrkClassDescC::get_required_interface_count() const { return 1; }

const ClassIdC* VrkClassDescC::get_required_interface(int i) const {
  // Index 0 gives the device id. Every other index, negatives included, gets NO_INTERFACE rather
  // than null.
  return i == 0 ? &REQUIRED_DEVICE : &NO_INTERFACE;
}
