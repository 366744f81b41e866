#pragma once

#include <cstddef>

struct _GtkWidget;

namespace platform {

class GtkOwner;

// The modeless loading window (dialog 101): a picture, the controls of the setup dialog
// greyed out and a progress bar. It lives on the thread that opens it, which owns GTK for
// the window's whole life and pumps it.
class LoadingWindow {
 public:
  LoadingWindow() = default;
  // Closes the window and gives GTK up.
  ~LoadingWindow();

  // Takes GTK for the calling thread and shows the window. False without a display or while
  // another thread owns GTK; the object can still be used and does nothing.
  bool open(const char* title, const void* picture, std::size_t picture_size);
  // Sets the bar, clamped to 0..100 percent, and redraws it.
  void set_progress(int percent);
  // Runs pending GTK work: redraws, and boxes that other threads ask for meanwhile.
  void pump();
  void close();

  LoadingWindow(const LoadingWindow&) = delete;
  LoadingWindow& operator=(const LoadingWindow&) = delete;

 private:
  GtkOwner* owner_ = nullptr;
  _GtkWidget* window_ = nullptr;
  _GtkWidget* bar_ = nullptr;
};

}  // namespace platform
