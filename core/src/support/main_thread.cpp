#include "support/main_thread.h"

#include <memory>

#include <glib.h>

namespace qv {

void post_to_main(std::function<void()> function) {
  // An idle source rather than g_main_context_invoke: that one runs at once when called on the
  // main thread, which would let a later post overtake an earlier one.
  auto* boxed = new std::function<void()>(std::move(function));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace qv
