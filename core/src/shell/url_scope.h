#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::shell {

/// True when url matches one of the scope's patterns ("https://*": "*" stands for any text).
/// The scheme is compared without regard to case, as URLs define it; anything with a control
/// character or a blank never matches.
bool url_in_scope(std::string_view url, const std::vector<std::string>& patterns);

}  // namespace qv::shell
