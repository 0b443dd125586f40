/*
 * Runs the vault commands on vaults held in memory, each kept under its file name with its key and
 * decrypted contents. A call is matched by command name, its JSON arguments are decoded into a
 * struct, and a handler does the work. A vault must be initialized before the other commands can
 * find it, and client or record changes reach the disk only through save. Nothing here locks, so
 * calls must come one at a time.
 */
#include "shell/plugins/vault_service.h"

#include <system_error>
#include <utility>

#include <fmt/core.h>
#include <sodium.h>

#include "support/atomic_file.h"
#include "support/json_decoder.h"

namespace qv::shell {
namespace {

// The argument structs tie JSON field names to members through json_fields, which the decoder
// uses; renaming a member does not affect the page, but changing a quoted name does.
struct VaultArgs {
  std::string snapshot_path;
  static constexpr std::string_view json_name = "VaultArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("snapshotPath", &VaultArgs::snapshot_path));
  }
};

struct InitializeArgs {
  std::string snapshot_path;
  std::string password;
  static constexpr std::string_view json_name = "InitializeArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("snapshotPath", &InitializeArgs::snapshot_path),
                           json::field("password", &InitializeArgs::password));
  }
  // This copy goes with the call; the plugin wipes the call's parsed arguments after it.
  ~InitializeArgs() { sodium_memzero(password.data(), password.size()); }
};

struct ClientArgs {
  std::string snapshot_path;
  std::string client;
  static constexpr std::string_view json_name = "ClientArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("snapshotPath", &ClientArgs::snapshot_path),
                           json::field("client", &ClientArgs::client));
  }
};

struct RecordArgs {
  std::string snapshot_path;
  std::string client;
  std::string key;
  static constexpr std::string_view json_name = "RecordArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("snapshotPath", &RecordArgs::snapshot_path),
                           json::field("client", &RecordArgs::client),
                           json::field("key", &RecordArgs::key));
  }
};

// Reads the command's arguments as Args and runs it; every command answers null.
template <class Args, class Run>
Result<std::string> run_with(std::string_view command, const CallPayload& payload, Run run) {
  const auto& document = payload.document();
  // A payload that did not parse and one that does not fit Args end in the same "invalid args"
  // message, each with its own reason.
  auto args = document ? json::decode<Args>(document.value()) : Result<Args>(err(document.error()));
  if (!args) {
    return err(
        fmt::format("invalid args for command `plugin:vault|{}`: {}", command, args.error()));
  }
  // The handler gets a reference into args, which lives until this function returns.
  auto done = run(args.value());
  if (!done) {
    return err(std::move(done).error());
  }
  return std::string("null");
}

// "prefs.vault" passes, while "a/b", ".." and the empty name do not. The explicit length 2 puts
// the NUL character into the searched set; a NUL inside a name would cut the path short in C file
// calls.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

}  // namespace

VaultService::VaultService(std::filesystem::path folder, PasswordHash hash)
    : m_folder(std::move(folder)), m_hash(std::move(hash)) {}

Result<std::string> VaultService::call(std::string_view command, const CallPayload& args) {
  if (command == "initialize") {
    return run_with<InitializeArgs>(command, args, [this](InitializeArgs& a) {
      return initialize(a.snapshot_path, a.password);
    });
  }
  if (command == "create_client" || command == "load_client") {
    const bool create = command == "create_client";
    return run_with<ClientArgs>(command, args, [this, create](const ClientArgs& a) {
      return create ? create_client(a.snapshot_path, a.client)
                    : load_client(a.snapshot_path, a.client);
    });
  }
  if (command == "remove_store_record") {
    return run_with<RecordArgs>(command, args, [this](const RecordArgs& a) {
      return remove_record(a.snapshot_path, a.client, a.key);
    });
  }
  if (command == "save") {
    return run_with<VaultArgs>(command, args,
                               [this](const VaultArgs& a) { return save(a.snapshot_path); });
  }
  return err(command_not_found(fmt::format("plugin:vault|{}", command)));
}

// Vault files live in the vault folder only: the page names them, it never gives a path.
Result<std::filesystem::path> VaultService::path_of(const std::string& name) const {
  if (!plain_file_name(name)) {
    return err("invalid vault file name \"" + name + "\": give a file name without folders");
  }
  return m_folder / name;
}

// The pointer leads to the entry in m_open itself, so changes made through it are changes to the
// open vault.
Result<VaultService::OpenVault*> VaultService::find(const std::string& name) {
  const auto open = m_open.find(name);
  if (open == m_open.end()) {
    return err("vault \"" + name + "\" is not open: initialize it first");
  }
  return &open->second;
}

// m_open is touched only in the last step, so a wrong password or unreadable file leaves a vault
// already open under this name as it was. Success replaces that entry, and its unsaved changes are
// lost.
Result<Ok> VaultService::initialize(const std::string& name, std::string& password) {
  auto path = path_of(name);
  if (!path) {
    return err(std::move(path).error());
  }
  // The name is checked first, so a bad one fails without the cost of hashing.
  auto key = m_hash(password);
  if (!key) {
    return err(std::move(key).error());
  }
  auto sealed = read_file_if_present(path.value());
  if (!sealed) {
    return err(std::move(sealed).error());
  }
  VaultContents contents;
  // With no file there is nothing to check the password against: whichever is given becomes the
  // new vault's key, and no file exists until save.
  if (sealed.value()) {
    auto opened = open_vault(*sealed.value(), key.value());
    if (!opened) {
      return err(name + ": " + opened.error());
    }
    contents = std::move(opened).value();
  }
  m_open.insert_or_assign(name, OpenVault{std::move(key).value(), std::move(contents)});
  return Ok{};
}

Result<Ok> VaultService::create_client(const std::string& name, const std::string& client) {
  auto vault = find(name);
  if (!vault) {
    return err(std::move(vault).error());
  }
  // try_emplace leaves an existing client and its records untouched and reports false, which
  // becomes the error.
  if (!vault.value()->contents.clients.try_emplace(client).second) {
    return err("client \"" + client + "\" already exists in vault \"" + name + "\"");
  }
  return Ok{};
}

// Loads nothing from disk: it only confirms that the vault is open and holds the client.
Result<Ok> VaultService::load_client(const std::string& name, const std::string& client) {
  auto vault = find(name);
  if (!vault) {
    return err(std::move(vault).error());
  }
  if (!vault.value()->contents.clients.contains(client)) {
    return err("no client \"" + client + "\" in vault \"" + name + "\"");
  }
  return Ok{};
}

Result<Ok> VaultService::remove_record(const std::string& name, const std::string& client,
                                       const std::string& key) {
  // This check is what makes the unchecked find results below valid, since it proves that both
  // vault and client exist.
  if (auto loaded = load_client(name, client); !loaded) {
    return loaded;
  }
  // Erasing a key that is not there does nothing and still counts as success.
  m_open.find(name)->second.contents.clients.find(client)->second.erase(key);
  return Ok{};
}

Result<Ok> VaultService::save(const std::string& name) {
  // Besides fetching the vault, this stands in for the name check: only names accepted by path_of
  // get into m_open, so the path built below stays in the folder.
  auto vault = find(name);
  if (!vault) {
    return err(std::move(vault).error());
  }
  std::error_code failed;
  // A folder that already exists is no error, and the error_code overload reports failures without
  // throwing.
  std::filesystem::create_directories(m_folder, failed);
  if (failed) {
    return err("could not create " + m_folder.string() + ": " + failed.message());
  }
  const auto& open = *vault.value();
  // Sealing uses the key kept since initialize, so saving needs no password, and the vault stays
  // open afterwards.
  return write_file_atomically(m_folder / name, seal_vault(open.contents, open.key));
}

}  // namespace qv::shell
