#pragma once

namespace platform {

// GTK has one owner thread at a time: the main thread while it shows the setup dialog, the
// loading thread from its start until it is joined. The owner holds GLib's default main
// context for as long as a GtkOwner lives on its stack and pumps it; a message box that
// another thread asks for meanwhile runs on the owner, while the asking thread waits.
class GtkOwner {
 public:
  // Starts GTK when needed and makes the calling thread the owner. When another thread
  // already owns GTK, or there is no display, `owns` answers false.
  GtkOwner();
  // Gives ownership up (pending boxes of other threads wait for the next owner).
  ~GtkOwner();

  bool owns() const { return owns_; }

  // Runs GTK's pending work: events, redraws and boxes asked for by other threads. With
  // `wait`, blocks until there is some. Call only while owning.
  static void pump(bool wait);

  // Starts GTK once per process (gtk_disable_setlocale first, so numbers keep their
  // decimal point); false when there is no display to show anything on.
  static bool start();

  GtkOwner(const GtkOwner&) = delete;
  GtkOwner& operator=(const GtkOwner&) = delete;

 private:
  bool owns_ = false;
};

}  // namespace platform
