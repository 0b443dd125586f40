#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <memory>

#include "platform/notifications.h"
#include "shell/plugin.h"

namespace qv::shell {

/// "plugin:notification|...": desktop notifications through the desktop's notification
/// service. The Linux desktop asks no permission of applications, so permission is granted.
/// The service is called on the blocking executor.
std::unique_ptr<Plugin> make_notification_plugin(
    boost::asio::any_io_executor blocking,
    std::shared_ptr<platform::Notifier> notifier = platform::make_desktop_notifier());

}  // namespace qv::shell
