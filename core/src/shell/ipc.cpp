/*
 * Holds the shared state behind Reply: the copies of a reply point to one State, which passes the
 * first answer to the Deliver callback.
 */
#include "shell/ipc.h"

#include <atomic>

namespace qv::shell {

struct Reply::State {
  explicit State(Deliver d) : deliver(std::move(d)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (!answered.exchange(true)) {
      deliver(false, "the command ended without answering");
    }
  }

  void answer(bool ok, std::string text) {
    // exchange sets the flag and reads its old value in one step, so of two threads answering
    // together only one sees false and delivers.
    if (!answered.exchange(true)) {
      deliver(ok, std::move(text));
    }
  }

  Deliver deliver;
  std::atomic<bool> answered{false};
};

Reply::Reply(Deliver deliver) : m_state(std::make_shared<State>(std::move(deliver))) {}

void Reply::resolve(std::string value_json) const {
  m_state->answer(true, std::move(value_json));
}

void Reply::reject(std::string message) const {
  m_state->answer(false, std::move(message));
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace qv::shell
