#pragma once

#include <memory>

#include "shell/plugin.h"

namespace qv::shell {

class EventBus;

/// "plugin:app|...": the application's identity, from the packaged configuration.
std::unique_ptr<Plugin> make_app_plugin();

/// "plugin:event|...": events emitted by a page, to every page or to one window's page.
std::unique_ptr<Plugin> make_event_plugin(EventBus& events);

}  // namespace qv::shell
