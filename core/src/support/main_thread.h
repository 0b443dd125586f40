#pragma once

#include <functional>

namespace qv {

/// Queues function to run on the thread that runs the default GLib main context (the GTK main
/// loop). Callable from any thread; functions run in the order they were posted.
void post_to_main(std::function<void()> function);

}  // namespace qv
