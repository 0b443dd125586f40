#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qv {

/// The answer of the tool and browser commands: they always resolve the page's call and report
/// failure inside. "result" and "error" are written only when present.
struct ToolExecResult {
  bool success = false;
  std::optional<nlohmann::json> result;
  std::optional<std::string> error;

  static ToolExecResult ok(nlohmann::json result) { return {true, std::move(result), {}}; }
  static ToolExecResult failure(std::string error) { return {false, {}, std::move(error)}; }
};

/// Compact JSON with the keys in the order success, result, error.
std::string serialize_result_envelope(const ToolExecResult& envelope);

/// The same record as a JSON value, for answers that travel as values.
nlohmann::ordered_json to_json(const ToolExecResult& envelope);

}  // namespace qv
