/*
 * Provides a command that imitates a file drop on the calling window. It records the paths for
 * that window and then sends its page the drop event.
 */
#include "main/automation_commands.h"

#include <string>
#include <utility>

namespace qv::dispatch {
namespace {

using boost::asio::awaitable;
using commands::Answer;
using commands::CommandRequest;

awaitable<Answer> report_drop(std::shared_ptr<commands::DroppedFiles> drops, EmitToWindow emit_to,
                              CommandRequest request) {
  auto paths = request.args.required<std::vector<std::string>>("paths");
  if (!paths) {
    co_return Err{std::move(paths).error()};
  }
  // Recorded before the event goes out, so that a page reacting at once finds the paths already
  // there.
  drops->record(request.window_label, paths.value());
  emit_to(request.window_label, "window:drag-drop",
          {{"type", "drop"}, {"paths", paths.value()}, {"position", {{"x", 0}, {"y", 0}}}});
  co_return nlohmann::ordered_json(nullptr);
}

}  // namespace

std::vector<commands::CommandEntry> automation_commands(
    std::shared_ptr<commands::DroppedFiles> drops, EmitToWindow emit_to) {
  return {
      {"report_drop_for_tests",
       commands::TaskHandler(
           [drops = std::move(drops), emit_to = std::move(emit_to)](CommandRequest request) {
             // The lambda passes copies of drops and emit_to, so the coroutine holds its own
             // across suspension.
             return report_drop(drops, emit_to, std::move(request));
           })},
  };
}

}  // namespace qv::dispatch
