/*
 * Settles a page's script promise with the outcome of a native command. make_script_reply notes
 * the window's document generation when the call arrives, and answer compares it again once the
 * result is ready. In between, Pending holds the WebKit objects and travels inside the closures
 * that bring it to the main thread.
 */
#include "shell/gtk/script_reply.h"

#include "shell/gtk/web_window.h"
#include "support/main_thread.h"

namespace qv::shell::gtk {
namespace {

// The pending page promise. Released on the main thread only.
struct Pending {
  Pending(std::weak_ptr<WebWindow> w, std::uint64_t g, WebKitScriptMessageReply* r, JSCContext* c)
      : window(std::move(w)),
        generation(g),
        reply(webkit_script_message_reply_ref(r)),
        context(JSC_CONTEXT(g_object_ref(c))) {}
  // The destructor gives back one reference of each kind, so a copy would release them twice.
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  std::weak_ptr<WebWindow> window;
  std::uint64_t generation;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void answer(const Pending& pending, bool ok, const std::string& text) {
  const auto window = pending.window.lock();
  if (!window || window->document_generation() != pending.generation) {
    return;
  }
  if (!ok) {
    webkit_script_message_reply_return_error_message(pending.reply, text.c_str());
    return;
  }
  JSCValue* value = jsc_value_new_from_json(pending.context, text.c_str());
  if (value == nullptr) {
    webkit_script_message_reply_return_error_message(pending.reply,
                                                     "the command answered invalid JSON");
    return;
  }
  webkit_script_message_reply_return_value(pending.reply, value);
  g_object_unref(value);
}

}  // namespace

Reply make_script_reply(const std::shared_ptr<WebWindow>& window, WebKitScriptMessageReply* reply,
                        JSCContext* context) {
  auto pending = std::make_shared<Pending>(window, window->document_generation(), reply, context);
  // The first run moves pending out of this closure, so it can serve one answer; Reply::State
  // delivers no more than that.
  return Reply([pending = std::move(pending)](bool ok, std::string text) mutable {
    auto run = [pending = std::move(pending), ok, text = std::move(text)] {
      answer(*pending, ok, text);
    };
    // An answer given while the main loop is dispatching on this thread goes out at once instead
    // of waiting for another turn.
    if (g_main_context_is_owner(g_main_context_default())) {
      run();
    } else {
      qv::post_to_main(std::move(run));
    }
  });
}

}  // namespace qv::shell::gtk
