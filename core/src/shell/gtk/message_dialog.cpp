/*
 * Shows GTK message dialogs without blocking and passes the user's answer to a callback. A
 * heap-allocated PendingMessage accompanies each dialog through two signals: the response records
 * the choice and destroys the dialog, then the destroy handler frees the record and runs the
 * callback. The page's alert() and confirm() take the same path, with a callback that closes the
 * script dialog.
 */
#include "shell/gtk/message_dialog.h"

namespace qv::shell::gtk {
namespace {

struct PendingMessage {
  std::function<void(bool)> done;
  // Stays false unless an accepting response arrives, so a dialog destroyed without one counts as
  // declined.
  bool accepted = false;
};

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void add_buttons(GtkDialog* dialog, const MessageRequest& request) {
  const bool yes_no = request.buttons == MessageButtons::YesNo;
  // A custom label replaces just its own button: OkCancel with ok_label "Delete" shows _Cancel and
  // Delete, while YesNo without labels shows _No and _Yes.
  if (request.buttons != MessageButtons::Ok) {
    const auto& cancel = request.cancel_label;
    gtk_dialog_add_button(dialog, !cancel.empty() ? cancel.c_str() : (yes_no ? "_No" : "_Cancel"),
                          GTK_RESPONSE_CANCEL);
  }
  const auto& ok = request.ok_label;
  gtk_dialog_add_button(dialog, !ok.empty() ? ok.c_str() : (yes_no ? "_Yes" : "_OK"),
                        GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_ACCEPT);
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  // Closing the dialog from its title bar also arrives here, with a different response, and counts
  // as false. Store the answer first: gtk_widget_destroy runs on_destroy, which deletes the
  // record.
  static_cast<PendingMessage*>(data)->accepted = response == GTK_RESPONSE_ACCEPT;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Destruction, not the response, settles the request: a dialog destroyed with its window
// answers too.
void on_destroy(GtkWidget* /*dialog*/, gpointer data) {
  auto* pending = static_cast<PendingMessage*>(data);
  // The callback is moved out and the record deleted before the call, so done may show another
  // dialog with nothing left to clean up here.
  auto done = std::move(pending->done);
  const bool accepted = pending->accepted;
  delete pending;
  done(accepted);
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const MessageRequest& request,
                         std::function<void(bool accepted)> done) {
  // The text goes in through "%s", so a percent sign in the message is shown as it is.
  // GTK_BUTTONS_NONE leaves the buttons to add_buttons.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  add_buttons(GTK_DIALOG(dialog), request);
  auto* pending = new PendingMessage{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), pending);
  gtk_window_present(GTK_WINDOW(dialog));
}

// Answered asynchronously: WebKit keeps the page's alert()/confirm() call waiting until the
// dialog is closed, so confirm() returns the user's real choice.
gboolean answer_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer /*data*/) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    return FALSE;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view outside a window, gtk_widget_get_toplevel returns the topmost widget it finds,
  // which need not be a window; hence the type check.
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  MessageRequest request;
  request.message = webkit_script_dialog_get_message(dialog);
  request.title = parent != nullptr && gtk_window_get_title(parent) != nullptr
                      ? gtk_window_get_title(parent)
                      : "";
  request.buttons =
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? MessageButtons::OkCancel : MessageButtons::Ok;
  // Keeps the script dialog alive after this handler returns. The callback runs once and drops the
  // reference.
  webkit_script_dialog_ref(dialog);
  show_message_dialog(parent, request, [dialog, type](bool accepted) {
    // The choice must be set before the close, because closing lets the page continue with
    // whatever is set by then.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(dialog, accepted ? TRUE : FALSE);
    }
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

}  // namespace qv::shell::gtk
