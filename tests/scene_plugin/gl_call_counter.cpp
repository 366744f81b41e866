/*
 * Counts calls to a fixed set of OpenGL entry points while a Counting object is alive. Calls that
 * the link sends to the __wrap_ functions, and GLEW calls whose pointers InstallGlewCounters
 * swapped, each pass through Count with a slot number before reaching the real function. Register
 * hands out slots on the first call of each wrapper, whether counting or not. The name and count
 * tables therefore share one index, and only entry points called at least once since the program
 * started have a slot. Counting switches the shared g_counting flag and zeroes the counts, and
 * Calls and Breakdown read them.
 */
#include "tests/scene_plugin/gl_call_counter.h"

#include <GL/glew.h>

#include <array>
#include <cstdlib>

namespace {

// Room for slots: the 56 wrapped and 8 GLEW entry points here take at most 64 of them, since each
// wrapper registers once.
constexpr int kMaxEntryPoints = 96;

// Off between Counting objects, so calls made outside one are not counted, though they still take
// slots.
bool g_counting = false;
int g_entry_point_count = 0;
// g_names[i] and g_calls[i] describe the same entry point; only indices below g_entry_point_count
// are in use.
std::array<const char*, kMaxEntryPoints> g_names{};
std::array<int64_t, kMaxEntryPoints> g_calls{};

// Hands out the next free slot, aborting rather than writing past the tables. Each wrapper calls
// it from a function-local static initialiser, so it runs once per entry point, on that entry
// point's first call, and slot order is the order in which entry points were first called.
int Register(const char* name) {
  if (g_entry_point_count == kMaxEntryPoints) std::abort();
  g_names[g_entry_point_count] = name;
  return g_entry_point_count++;
}

// The slot is registered before this even when not counting, so a later Counting adds to the same
// slot.
void Count(int slot) {
  if (g_counting) ++g_calls[slot];
}

}  // namespace

// The program is linked with --wrap for each of these, so the calls of every object in it
// reach the __wrap_ definition, and __real_ names the library's own entry point.
#define COUNTED(ret, name, params, args)           \
  extern "C" ret GLAPIENTRY __real_##name params;  \
  extern "C" ret GLAPIENTRY __wrap_##name params { \
    static const int slot = Register(#name);       \
    Count(slot);                                   \
    return __real_##name args;                     \
  }

// Each expansion declares __real_name and defines __wrap_name with the same parameter list,
// passing the arguments through unchanged and returning what the library returns.
COUNTED(void, glEnable, (GLenum cap), (cap))
COUNTED(void, glDisable, (GLenum cap), (cap))
COUNTED(GLboolean, glIsEnabled, (GLenum cap), (cap))
COUNTED(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
COUNTED(void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params))
COUNTED(void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params))
COUNTED(const GLubyte*, glGetString, (GLenum name), (name))
COUNTED(void, glMatrixMode, (GLenum mode), (mode))
COUNTED(void, glPushMatrix, (), ())
COUNTED(void, glPopMatrix, (), ())
COUNTED(void, glLoadIdentity, (), ())
COUNTED(void, glMultMatrixf, (const GLfloat* m), (m))
COUNTED(void, glLoadMatrixf, (const GLfloat* m), (m))
COUNTED(void, glEnableClientState, (GLenum array), (array))
COUNTED(void, glDisableClientState, (GLenum array), (array))
COUNTED(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),
        (size, type, stride, pointer))
COUNTED(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer),
        (type, stride, pointer))
COUNTED(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),
        (size, type, stride, pointer))
COUNTED(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),
        (size, type, stride, pointer))
COUNTED(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),
        (red, green, blue, alpha))
COUNTED(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
        (mode, count, type, indices))
COUNTED(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
COUNTED(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
COUNTED(void, glFrontFace, (GLenum mode), (mode))
COUNTED(void, glCullFace, (GLenum mode), (mode))
COUNTED(void, glFogf, (GLenum pname, GLfloat param), (pname, param))
COUNTED(void, glFogfv, (GLenum pname, const GLfloat* params), (pname, params))
COUNTED(void, glFogi, (GLenum pname, GLint param), (pname, param))
COUNTED(void, glHint, (GLenum target, GLenum mode), (target, mode))
COUNTED(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))
COUNTED(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params),
        (light, pname, params))
COUNTED(void, glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params))
COUNTED(void, glLightModeli, (GLenum pname, GLint param), (pname, param))
COUNTED(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params),
        (face, pname, params))
COUNTED(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
COUNTED(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
COUNTED(void, glShadeModel, (GLenum mode), (mode))
COUNTED(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
COUNTED(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
COUNTED(void, glDepthFunc, (GLenum func), (func))
COUNTED(void, glDepthMask, (GLboolean flag), (flag))
COUNTED(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params),
        (target, pname, params))
COUNTED(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))
COUNTED(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params),
        (target, pname, params))
COUNTED(void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))
COUNTED(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED(void, glClear, (GLbitfield mask), (mask))
COUNTED(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
COUNTED(void, glStencilMask, (GLuint mask), (mask))
COUNTED(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
COUNTED(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
COUNTED(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),
        (red, green, blue, alpha))
COUNTED(void, glDepthRange, (GLclampd zNear, GLclampd zFar), (zNear, zFar))
COUNTED(void, glClipPlane, (GLenum plane, const GLdouble* equation), (plane, equation))

#undef COUNTED

// GLEW keeps its entry points in pointers: each is swapped for one that counts, then calls the
// pointer GLEW loaded.
#define COUNTED_GLEW(name, ret, params, args)                              \
  namespace {                                                              \
  decltype(__glew##name) real_##name = nullptr;                            \
  ret GLAPIENTRY Counted##name params {                                    \
    static const int slot = Register("gl" #name);                          \
    Count(slot);                                                           \
    return real_##name args;                                               \
  }                                                                        \
  void Install##name() {                                                   \
    if (__glew##name == nullptr || __glew##name == &Counted##name) return; \
    real_##name = __glew##name;                                            \
    __glew##name = &Counted##name;                                         \
  }                                                                        \
  }

COUNTED_GLEW(ActiveTextureARB, void, (GLenum texture), (texture))
COUNTED_GLEW(ClientActiveTextureARB, void, (GLenum texture), (texture))
COUNTED_GLEW(BindBufferARB, void, (GLenum target, GLuint buffer), (target, buffer))
COUNTED_GLEW(BufferDataARB, void,
             (GLenum target, GLsizeiptrARB size, const void* data, GLenum usage),
             (target, size, data, usage))
COUNTED_GLEW(BlendEquation, void, (GLenum mode), (mode))
COUNTED_GLEW(BlendColor, void, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
COUNTED_GLEW(BindProgramARB, void, (GLenum target, GLuint program), (target, program))
COUNTED_GLEW(ProgramLocalParameter4fvARB, void,
             (GLenum target, GLuint index, const GLfloat* params), (target, index, params))

#undef COUNTED_GLEW

namespace gl_call_counter {

// Entry points GLEW left null are skipped. One already swapped is left as it is, so calling this
// twice without glewInit in between cannot make the counting function its own real pointer and
// recurse.
void InstallGlewCounters() {
  InstallActiveTextureARB();
  InstallClientActiveTextureARB();
  InstallBindBufferARB();
  InstallBufferDataARB();
  InstallBlendEquation();
  InstallBlendColor();
  InstallBindProgramARB();
  InstallProgramLocalParameter4fvARB();
}

// Zeroes every slot, registered or not, so the count covers only calls from here on; a second
// Counting made while one lives resets the first one's counts too.
Counting::Counting() {
  g_calls.fill(0);
  g_counting = true;
}

// Only stops counting; the totals stay until the next Counting zeroes them.
Counting::~Counting() { g_counting = false; }

// Sums the registered slots: for example, 3 glEnable and 2 glDrawElements calls give 5. Calls to
// entry points not wrapped here are never seen.
int64_t Counting::Calls() const {
  int64_t sum = 0;
  for (int i = 0; i < g_entry_point_count; ++i) sum += g_calls[i];
  return sum;
}

// One "name count" line per slot with a nonzero count, in first-call order, e.g. "glEnable
// 3\nglDrawElements 2\n"; empty when nothing was counted.
std::string Counting::Breakdown() const {
  std::string text;
  for (int i = 0; i < g_entry_point_count; ++i) {
    if (g_calls[i] == 0) continue;
    text += std::string(g_names[i]) + " " + std::to_string(g_calls[i]) + "\n";
  }
  return text;
}

}  // namespace gl_call_counter
