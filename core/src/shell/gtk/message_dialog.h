#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace qv::shell::gtk {

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageRequest {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  std::string ok_label;      // empty: the buttons' standard label
  std::string cancel_label;  // empty: the buttons' standard label
};

/// Shows a message dialog modal to parent (may be null) without blocking; done runs once on the
/// main thread with true when the user accepted (OK or Yes), false for any other way out,
/// including the dialog being destroyed with its parent. Main thread only.
void show_message_dialog(GtkWindow* parent, const MessageRequest& request,
                         std::function<void(bool accepted)> done);

/// Answers the page's alert() and confirm() with native message dialogs; prompt() and the
/// leave-page question keep WebKit's own. Connect to a web view's "script-dialog".
gboolean answer_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);

}  // namespace qv::shell::gtk
