/*
 * Builds the JSON payloads of the preview's events and passes lifecycle events to the listener, if
 * there is one.
 */
#include "mobile_preview/preview_events.h"

namespace qv::mobile_preview {

LifecycleEvent server_event(std::string project_root, std::string phase,
                            std::optional<std::uint16_t> port, std::optional<std::uint32_t> pid) {
  // The exit code and message stay empty here; the exit waiter sets them afterwards.
  LifecycleEvent event;
  event.project_root = std::move(project_root);
  event.phase = std::move(phase);
  event.port = port;
  event.pid = pid;
  return event;
}

nlohmann::ordered_json lifecycle_json(const LifecycleEvent& event) {
  nlohmann::ordered_json json{{"projectRoot", event.project_root}, {"phase", event.phase}};
  // An unset value leaves its key out, so an event with neither port nor pid may carry just
  // projectRoot and phase.
  if (event.port) {
    json["port"] = *event.port;
  }
  if (event.pid) {
    json["pid"] = *event.pid;
  }
  if (event.exit_code) {
    json["exitCode"] = *event.exit_code;
  }
  if (event.message) {
    json["message"] = *event.message;
  }
  return json;
}

nlohmann::ordered_json log_line_json(const std::string& project_root, std::string_view stream,
                                     const std::string& line) {
  return nlohmann::ordered_json{{"projectRoot", project_root}, {"stream", stream}, {"line", line}};
}

void emit_lifecycle(const EmitPreviewEvent& emit, const LifecycleEvent& event) {
  // Calling an empty std::function would throw.
  if (emit) {
    emit(kLifecycleEvent, lifecycle_json(event));
  }
}

}  // namespace qv::mobile_preview
