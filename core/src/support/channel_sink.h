#pragma once

#include <functional>
#include <string_view>

namespace qv {

/// The native end of a one-way channel to the page: delivers one JSON text and answers false
/// once the page (or its window) has gone. Callable from any thread.
using ChannelSink = std::function<bool(std::string_view json_text)>;

}  // namespace qv
