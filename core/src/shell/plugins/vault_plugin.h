#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <string_view>

#include "shell/plugin.h"
#include "support/guarded_bytes.h"
#include "support/result.h"

namespace qv::shell {

/// Turns a vault password into the vault's 32-byte key.
using PasswordHash = std::function<Result<GuardedBytes>(std::string_view password)>;

/// "vault": encrypted vault files in the application's local data folder, named by the page
/// with a plain file name. `initialize` opens one with a password (a missing file is an empty
/// vault), `create_client` and `load_client` make or find a client, `remove_store_record`
/// drops a record of a client, `save` writes the vault back. Keys and record values stay in
/// guarded memory; record values never go back to the page. Calls run one at a time on the
/// blocking executor, in the order they came.
std::unique_ptr<Plugin> make_vault_plugin(boost::asio::any_io_executor blocking, PasswordHash hash);

}  // namespace qv::shell
