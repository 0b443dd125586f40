#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app_config.h"

namespace qv::shell {

/// One launch of the program as the running instance sees it.
struct Launch {
  /// false for this process's own launch; true for a later launch that handed over to it.
  bool later = false;
  /// The deep-link URLs given as arguments, in order, exactly as given.
  std::vector<std::string> urls;
};

/// Tells plugins about launches: the first one once the application starts, and each later
/// launch that hands over to this instance. Listeners subscribe before the shell runs (or in
/// their set-up) and are called on the main thread, in the order they subscribed.
class LaunchEvents {
 public:
  using Listener = std::function<void(const Launch& launch)>;

  void subscribe(Listener listener) { m_listeners.push_back(std::move(listener)); }

  void deliver(const Launch& launch) const {
    for (const auto& listener : m_listeners) {
      listener(launch);
    }
  }

 private:
  std::vector<Listener> m_listeners;
};

/// The deep-link URL schemes the configuration registers ("deep-link" plugin settings,
/// desktop schemes), lower case.
std::vector<std::string> deep_link_schemes(const AppConfig& config);

/// The arguments that are URLs of one of the schemes (compared without regard to case), in
/// order; everything else on a command line is left out.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& schemes,
                                             const std::vector<std::string>& arguments);

}  // namespace qv::shell
