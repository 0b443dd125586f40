#pragma once

#include <memory>

#include "shell/plugin.h"

namespace qv::shell {

/// "plugin:opener|open_url": opens an address with the system, only inside the opener's URL
/// scope of the permission sets ("mailto:", "tel:", "http://", "https://").
std::unique_ptr<Plugin> make_opener_plugin();

}  // namespace qv::shell
