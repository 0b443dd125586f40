#pragma once

#include <functional>
#include <memory>

#include "shell/launch.h"
#include "shell/plugin.h"

namespace qv::shell {

/// What the running instance does when a later launch hands over to it.
using HandOver = std::function<void(WindowHost& windows, const Launch& launch)>;

/// "single-instance": calls hand_over for every later launch. The channel itself is the
/// shell's (one instance per user session); this plugin owns what happens on arrival.
std::unique_ptr<Plugin> make_single_instance_plugin(LaunchEvents& launches, HandOver hand_over);

/// "deep-link": `get_current` answers the deep-link URLs this process was launched with (null
/// when none); URLs of later launches reach every page as the event kOpenUrlEvent with the
/// list of URLs as payload.
std::unique_ptr<Plugin> make_deep_link_plugin(LaunchEvents& launches);

inline constexpr std::string_view kOpenUrlEvent = "deep-link://new-url";

}  // namespace qv::shell
