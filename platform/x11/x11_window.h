#pragma once

#include <cstdint>

namespace platform {

class GlxConfig;
struct WindowMessage;
class X11Window;

// The window procedure: receives every dispatched message of its window.
using WindowProcedure = std::intptr_t (*)(X11Window& window, const WindowMessage& message,
                                          void* user);

struct WindowRequest {
  const char* class_name = "";  // WM_CLASS, e.g. "SorvanteOpenGLDevice"
  const char* title = "";
  int x = 0;
  int y = 0;
  int width = 640;  // client size in pixels
  int height = 480;
  // Fullscreen windows bypass the window manager (override-redirect), sit on top and take
  // the keyboard focus; the others are framed by the window manager.
  bool fullscreen = false;
  bool visible = true;  // a hidden window is created but not mapped
  // The GL framebuffer configuration whose visual the window gets; null: the default visual.
  const GlxConfig* config = nullptr;
  WindowProcedure procedure = nullptr;
  void* user = nullptr;  // handed to the procedure
};

// An X window of the process-wide connection. WM_DELETE_WINDOW is registered on every
// window so that closing it arrives as WM_CLOSE instead of killing the connection.
class X11Window {
 public:
  // Creates the window; null when there is no X server or the server refuses. Owned by
  // the caller; deleting it destroys the X window.
  static X11Window* create(const WindowRequest& request);
  ~X11Window();

  // The X window id (an XID); also the GLX drawable of the window.
  unsigned long id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool fullscreen() const { return fullscreen_; }

  // Maps the window and waits (up to a second) until the server shows it; a fullscreen
  // window is raised and given the keyboard focus.
  bool show();
  void hide();
  bool move_resize(int x, int y, int width, int height);
  // Remaps the window with or without the window manager's frame.
  bool set_fullscreen(bool fullscreen);
  bool set_title(const char* title);

  void set_procedure(WindowProcedure procedure, void* user);
  WindowProcedure procedure() const { return procedure_; }
  void* user() const { return user_; }

  // Shows the blank cursor while the process-wide cursor flag says hidden.
  void apply_cursor();

  // The live window with this id, or null. Used by the message pump.
  static X11Window* find(unsigned long id);
  // Whether the pointer still names a live window (it may have been deleted meanwhile).
  static bool is_live(const X11Window* window);
  // Brings every live window's cursor up to date with the process-wide flag.
  static void apply_cursor_to_all();
  // Records a new client size seen from the server; true when it changed.
  bool note_size(int width, int height);

  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

 private:
  X11Window() = default;
  bool map_and_wait();

  unsigned long id_ = 0;
  unsigned long colormap_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool fullscreen_ = false;
  bool mapped_ = false;
  unsigned cursor_generation_ = ~0u;  // the generation last applied; none at first
  WindowProcedure procedure_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace platform
