#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "shell/ipc.h"

namespace qv::shell::gtk {

class WebWindow;

/// A Reply that answers the page's pending postMessage promise on the main thread, unless the
/// window closed or its document changed meanwhile (then the answer is dropped: replying into
/// a replaced document stalls WebKitGTK 2.50's web process).
Reply make_script_reply(const std::shared_ptr<WebWindow>& window, WebKitScriptMessageReply* reply,
                        JSCContext* context);

}  // namespace qv::shell::gtk
