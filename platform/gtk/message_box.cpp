#include "platform/gtk/message_box.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/gtk/gtk_owner.h"

namespace platform {

namespace {

// One box on its way to the GTK owner and its answer on the way back.
struct BoxRequest {
  const char* title = "";
  const char* text = "";
  MessageBoxIcon icon = MessageBoxIcon::none;
  MessageBoxButtons buttons = MessageBoxButtons::ok;
  MessageBoxResult result = MessageBoxResult::ok;
  bool done = false;
  std::mutex mutex;
  std::condition_variable answered;
};

MessageBoxResult default_button(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::ok || buttons == MessageBoxButtons::ok_cancel
             ? MessageBoxResult::ok
             : MessageBoxResult::yes;
}

// What closing the box by its frame (or Esc) answers: Cancel when there is one, else the
// only or the negative button.
MessageBoxResult close_answer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::ok: return MessageBoxResult::ok;
    case MessageBoxButtons::yes_no: return MessageBoxResult::no;
    default: return MessageBoxResult::cancel;
  }
}

GtkMessageType message_type(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::information: return GTK_MESSAGE_INFO;
    case MessageBoxIcon::warning: return GTK_MESSAGE_WARNING;
    case MessageBoxIcon::error: return GTK_MESSAGE_ERROR;
    case MessageBoxIcon::question: return GTK_MESSAGE_QUESTION;
    case MessageBoxIcon::none: break;
  }
  return GTK_MESSAGE_OTHER;
}

void add_button(GtkWidget* dialog, const char* label, MessageBoxResult result) {
  gtk_dialog_add_button(GTK_DIALOG(dialog), label, static_cast<int>(result));
}

// Runs on the GTK owner's thread (or on the caller's when nobody owns GTK).
gboolean run_box(gpointer data) {
  auto* request = static_cast<BoxRequest*>(data);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, message_type(request->icon),
                                             GTK_BUTTONS_NONE, "%s", request->text);
  gtk_window_set_title(GTK_WINDOW(dialog), request->title);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  switch (request->buttons) {
    case MessageBoxButtons::ok:
      add_button(dialog, "_OK", MessageBoxResult::ok);
      break;
    case MessageBoxButtons::ok_cancel:
      add_button(dialog, "_OK", MessageBoxResult::ok);
      add_button(dialog, "_Cancel", MessageBoxResult::cancel);
      break;
    case MessageBoxButtons::yes_no:
      add_button(dialog, "_Yes", MessageBoxResult::yes);
      add_button(dialog, "_No", MessageBoxResult::no);
      break;
    case MessageBoxButtons::yes_no_cancel:
      add_button(dialog, "_Yes", MessageBoxResult::yes);
      add_button(dialog, "_No", MessageBoxResult::no);
      add_button(dialog, "_Cancel", MessageBoxResult::cancel);
      break;
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<int>(default_button(request->buttons)));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the server see the box go before the caller carries on.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);

  MessageBoxResult result = close_answer(request->buttons);
  switch (response) {
    case static_cast<int>(MessageBoxResult::ok): result = MessageBoxResult::ok; break;
    case static_cast<int>(MessageBoxResult::cancel): result = MessageBoxResult::cancel; break;
    case static_cast<int>(MessageBoxResult::yes): result = MessageBoxResult::yes; break;
    case static_cast<int>(MessageBoxResult::no): result = MessageBoxResult::no; break;
    default: break;
  }
  {
    std::lock_guard<std::mutex> lock(request->mutex);
    request->result = result;
    request->done = true;
  }
  request->answered.notify_all();
  return G_SOURCE_REMOVE;
}

}  // namespace

MessageBoxResult message_box(const char* title, const char* text, MessageBoxIcon icon,
                             MessageBoxButtons buttons) {
  if (title == nullptr) title = "";
  if (text == nullptr) text = "";
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  // Read on every call: tests switch it on and off within one process.
  if (std::getenv("SORVANTE_UNATTENDED") != nullptr || !GtkOwner::start()) {
    return default_button(buttons);
  }
  BoxRequest request;
  request.title = title;
  request.text = text;
  request.icon = icon;
  request.buttons = buttons;
  // Runs at once when this thread owns GTK or nobody does; otherwise the owner runs it
  // from its main context and this thread waits for the answer.
  g_main_context_invoke(nullptr, run_box, &request);
  std::unique_lock<std::mutex> lock(request.mutex);
  request.answered.wait(lock, [&request] { return request.done; });
  return request.result;
}

}  // namespace platform
