#pragma once

#include <string>

namespace qv::preview {

/// The machine's IPv4 address on its route to the outside, in dotted-decimal form, or
/// "127.0.0.1" when there is no such route. Sends nothing.
std::string local_ipv4_address();

/// $HOSTNAME, else $COMPUTERNAME, unchanged when set and not blank (the first one set decides);
/// "localhost" otherwise.
std::string reported_host_name();

}  // namespace qv::preview
