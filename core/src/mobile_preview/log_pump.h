#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "mobile_preview/preview_events.h"
#include "mobile_preview/recent_log.h"
#include "support/async_rw_lock.h"

namespace qv::mobile_preview {

/// Lines longer than this are cut to it, so a server that never ends a line cannot exhaust
/// memory.
inline constexpr std::size_t kMaxLogLineBytes = std::size_t{4} * 1024 * 1024;

/// Reads one output stream of a server line by line: each line goes into the recent log and
/// out as a "mobile-preview:log" event. A line that is not UTF-8 ends the capture with the
/// warning "log pump read error"; the pipe is still read to its end, since closing it would
/// end the server with a broken pipe.
boost::asio::awaitable<void> pump_expo_log(EmitPreviewEvent emit, std::string project_root,
                                           boost::asio::readable_pipe pipe,
                                           std::shared_ptr<AsyncMutex<RecentLogBuffer>> logs,
                                           std::string_view stream);

}  // namespace qv::mobile_preview
