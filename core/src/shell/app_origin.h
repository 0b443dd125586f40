#pragma once

#include <string_view>

namespace qv::shell {

/// The URI scheme that serves the packed front-end to the web views, and the page's origin.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

}  // namespace qv::shell
