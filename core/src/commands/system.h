#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "platform/badge.h"
#include "platform/notifications.h"

namespace qv::commands {

/// The OS services the system commands reach.
struct SystemServices {
  std::shared_ptr<platform::Notifier> notifier;
  std::shared_ptr<platform::Badge> badge;
};

/// get_os_locale, system_target_triple, system_notify, system_set_badge_count.
std::vector<CommandEntry> system_commands(const SystemServices& services);

}  // namespace qv::commands
