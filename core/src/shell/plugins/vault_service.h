#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "shell/plugins/vault_format.h"
#include "shell/plugins/vault_plugin.h"
#include "support/call_args.h"

namespace qv::shell {

/// The vault plugin's commands over the vault files of one folder. Not thread-safe: the plugin
/// calls it from its one thread.
class VaultService {
 public:
  VaultService(std::filesystem::path folder, PasswordHash hash);

  /// Runs one command ("initialize", ...) with its arguments; answers its JSON value or its
  /// error text.
  Result<std::string> call(std::string_view command, const CallPayload& args);

 private:
  struct OpenVault {
    GuardedBytes key;
    VaultContents contents;
  };

  Result<std::filesystem::path> path_of(const std::string& name) const;
  Result<OpenVault*> find(const std::string& name);
  Result<Ok> initialize(const std::string& name, std::string& password);
  Result<Ok> create_client(const std::string& name, const std::string& client);
  Result<Ok> load_client(const std::string& name, const std::string& client);
  Result<Ok> remove_record(const std::string& name, const std::string& client,
                           const std::string& key);
  Result<Ok> save(const std::string& name);

  std::filesystem::path m_folder;
  PasswordHash m_hash;
  std::map<std::string, OpenVault, std::less<>> m_open;  // by file name
};

}  // namespace qv::shell
