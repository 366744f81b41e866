#pragma once

#include <cstdint>

// Class and family identifiers of the plug-in class model.
//
// Both are passed by value between the executable and plug-in modules. Their shape (a
// virtual destructor, hence a table pointer ahead of the words) is part of the module
// interface, so it must not change.

class ClassIdC {
 public:
  ClassIdC() = default;
  ClassIdC(uint32_t id_a, uint32_t id_b) : m_id_a(id_a), m_id_b(id_b) {}
  ClassIdC(const ClassIdC& other) = default;
  ClassIdC& operator=(const ClassIdC& other) = default;
  virtual ~ClassIdC() = default;

  bool operator==(const ClassIdC& other) const {
    return m_id_a == other.m_id_a && m_id_b == other.m_id_b;
  }
  bool operator!=(const ClassIdC& other) const { return !(*this == other); }

  uint32_t get_id_a() const { return m_id_a; }
  // The second word; error texts and stored documents need both words.
  uint32_t get_id_b() const { return m_id_b; }

 private:
  uint32_t m_id_a = 0;
  uint32_t m_id_b = 0;
};

class SuperClassIdC {
 public:
  SuperClassIdC() = default;
  explicit SuperClassIdC(uint32_t id) : m_id(id) {}
  SuperClassIdC(const SuperClassIdC& other) = default;
  SuperClassIdC& operator=(const SuperClassIdC& other) = default;
  virtual ~SuperClassIdC() = default;

  bool operator==(const SuperClassIdC& other) const { return m_id == other.m_id; }
  bool operator!=(const SuperClassIdC& other) const { return m_id != other.m_id; }

  uint32_t get_id() const { return m_id; }

 private:
  uint32_t m_id = 0;
};

// Module interface version: high 16 bits major, low 16 bits minor. A module is used only
// when it answers exactly this value.
constexpr int API_VERSION = 7;

// Shared id constants. Namespace-scope const objects have internal linkage, so every
// source file that includes this header holds its own copies; nothing depends on the
// order in which they are built.
const SuperClassIdC SUPERCLASS_NONE(0);  // as a filter: every family
const SuperClassIdC SUPERCLASS_EFFECT(0x1000000);
const SuperClassIdC SUPERCLASS_IMPORT(0x2000000);
const SuperClassIdC SUPERCLASS_IMAGE_IMPORT(0x2000001);
const SuperClassIdC SUPERCLASS_IMAGE_MAP_IMPORT(0x2020305);  // file-parameter filter only
const SuperClassIdC SUPERCLASS_GRAPHICS_DEVICE(0x3000001);
const SuperClassIdC SUPERCLASS_VIEWPORT(0x3000002);
const SuperClassIdC SUPERCLASS_GUI_DRAW_INTERFACE(0x3000003);
const SuperClassIdC SUPERCLASS_GRAPHICS_BUFFER(0x3000004);
const SuperClassIdC SUPERCLASS_FRAME_BUDGET(0x3000005);

const ClassIdC CLASS_NONE(0, 0);  // as a filter: every class
const ClassIdC CLASS_SCENE_EFFECT(0, 10);
const ClassIdC CLASS_SCENE_IMPORT(0, 11);
const ClassIdC CLASS_SCENE_TO_IMAGE_IMPORT(0, 12);
const ClassIdC CLASS_OPENGL_DEVICE(0, 10000);
const ClassIdC CLASS_OPENGL_VIEWPORT(0, 10001);
const ClassIdC CLASS_OPENGL_GUI_DRAW_INTERFACE(0, 10002);
const ClassIdC CLASS_OPENGL_BUFFER(0, 10003);
const ClassIdC CLASS_FRAME_BUDGET_INTERFACE(0, 10004);
