#pragma once

// The check every address passes before the browser is sent to it, and the encoding of the
// address in the browser's page-creation request.

#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::browser {

/// Ok when the text reads as an absolute address (the way the browser itself reads one: outer
/// spaces and control characters dropped, tabs and line breaks ignored, the scheme lower-cased)
/// whose scheme is http, https, about or file, and which names no protected file. Otherwise
/// "invalid browser url: <reason>", "unsupported browser url scheme: <scheme>" or "protected
/// file url: <url>". Callers go on with the text as given.
Result<Ok> validate_browser_url(std::string_view url);

/// Form encoding, byte by byte: A-Z, a-z, 0-9, "*", "-", ".", "_" stay, a space becomes "+",
/// every other byte "%" and two upper-case hexadecimal digits ("about:blank" ->
/// "about%3Ablank").
std::string form_urlencode(std::string_view text);

}  // namespace qv::browser
