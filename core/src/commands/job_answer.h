#pragma once

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

#include "commands/command.h"
#include "support/result.h"
#include "support/runtime.h"

// A command whose whole operation is one job on the blocking pool: the job's outcome becomes
// the answer.
namespace qv::commands {

/// A value (written through its to_json), Ok (null) or the error text, as the answer.
template <class T>
Answer to_answer(Result<T> outcome) {
  if (!outcome) {
    return Err{std::move(outcome).error()};
  }
  if constexpr (std::is_same_v<T, Ok>) {
    return Answer(nullptr);
  } else {
    return Answer(nlohmann::ordered_json(std::move(outcome).value()));
  }
}

/// Runs job on the blocking pool and answers its outcome (held in an optional, since the pool's
/// result must be default-constructible). A job that throws rejects the call with its text.
template <class Job>
boost::asio::awaitable<Answer> run_job(Runtime& runtime, Job job) {
  auto answered = [job = std::move(job)] { return std::optional<Answer>(to_answer(job())); };
  co_return std::move(*co_await runtime.run_blocking(answered));
}

}  // namespace qv::commands
