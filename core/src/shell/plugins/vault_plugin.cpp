#include "shell/plugins/vault_plugin.h"

#include <filesystem>
#include <optional>

#include <glib.h>

#include "shell/context.h"
#include "shell/plugins/vault_service.h"
#include "shell/serial_worker.h"

namespace qv::shell {
namespace {

class VaultPlugin final : public Plugin {
 public:
  VaultPlugin(boost::asio::any_io_executor blocking, PasswordHash hash)
      : m_hash(std::move(hash)), m_worker(std::move(blocking), SerialWorker::Leftovers::drop) {}

  std::string_view name() const override { return "vault"; }

  // The application's local data folder, as for every per-user data file of the app.
  Result<Ok> setup(ShellServices& services) override {
    m_service.emplace(
        std::filesystem::path(g_get_user_data_dir()) / services.context.config.identifier,
        std::move(m_hash));
    return Ok{};
  }

  // Key derivation takes a good part of a second and file work may block: neither runs on the
  // main thread. One serial worker keeps the calls in order and the vaults free of locks.
  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    m_worker.post([this, command = std::string(command), args = call.args,
                   reply = std::move(reply)]() mutable {
      auto answer = m_service->call(command, args);
      // The arguments may carry a password: the core's parsed copy goes once it is used.
      args.wipe_texts();
      if (answer) {
        reply.resolve(std::move(answer).value());
      } else {
        reply.reject(std::move(answer).error());
      }
    });
  }

 private:
  PasswordHash m_hash;
  std::optional<VaultService> m_service;
  // Destroyed first: calls still queued are dropped, which rejects them, and the one running
  // finishes before the service goes.
  SerialWorker m_worker;
};

}  // namespace

std::unique_ptr<Plugin> make_vault_plugin(boost::asio::any_io_executor blocking,
                                          PasswordHash hash) {
  return std::make_unique<VaultPlugin>(std::move(blocking), std::move(hash));
}

}  // namespace qv::shell
