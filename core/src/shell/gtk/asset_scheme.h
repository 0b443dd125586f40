#pragma once

#include <webkit2/webkit2.h>

namespace qv::shell {
class AssetServer;
}

namespace qv::shell::gtk {

/// Serves the packed front-end under the application's scheme, with the content security
/// policy header on pages. The server must outlive the web context.
void register_asset_scheme(WebKitWebContext* context, const AssetServer& server);

}  // namespace qv::shell::gtk
