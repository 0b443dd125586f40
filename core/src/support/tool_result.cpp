#include "support/tool_result.h"

namespace qv {

nlohmann::ordered_json to_json(const ToolExecResult& envelope) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["success"] = envelope.success;
  if (envelope.result) {
    record["result"] = *envelope.result;
  }
  if (envelope.error) {
    record["error"] = *envelope.error;
  }
  return record;
}

std::string serialize_result_envelope(const ToolExecResult& envelope) {
  // Text from files and processes may hold invalid UTF-8; it is written lossily, never refused.
  return to_json(envelope).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qv
