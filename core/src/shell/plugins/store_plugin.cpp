#include "shell/plugins/store_plugin.h"

#include "shell/app_dirs.h"
#include "shell/context.h"
#include "shell/plugin_args.h"
#include "shell/plugins/store_files.h"
#include "shell/serial_worker.h"

namespace qv::shell {
namespace {

// Every load and save runs on one serial worker in arrival order, so a load after a save sees it
// and two saves of one file land in the order the page made them. Saves still queued when the
// app quits are written before it ends.
class StorePlugin final : public Plugin {
 public:
  StorePlugin(boost::asio::any_io_executor blocking, std::optional<std::filesystem::path> folder)
      : m_folder(std::move(folder)), m_worker(std::move(blocking), SerialWorker::Leftovers::run) {}

  std::string_view name() const override { return "store"; }

  Result<Ok> setup(ShellServices& services) override {
    m_files = std::make_unique<StoreFiles>(
        m_folder.value_or(app_config_dir(services.context.config.identifier)));
    m_files->remove_interrupted_saves();
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    const PluginArgs args(call);
    auto path = args.required<std::string>("path");
    if (!path) {
      reply.reject(std::move(path).error());
    } else if (command == "load") {
      m_worker.post([this, path = std::move(path).value(), reply] {
        auto contents = m_files->load(path);
        contents ? reply.resolve(contents.value().dump()) : reply.reject(contents.error());
      });
    } else if (command == "save") {
      save(args, std::move(path).value(), reply);
    } else {
      reply.reject(command_not_found(call.name));
    }
  }

 private:
  void save(const PluginArgs& args, std::string path, const Reply& reply) {
    auto contents = args.required<nlohmann::json>("contents");
    if (!contents) {
      reply.reject(std::move(contents).error());
      return;
    }
    m_worker.post([this, path = std::move(path), contents = std::move(contents).value(), reply] {
      auto saved = m_files->save(path, contents);
      saved ? reply.resolve("null") : reply.reject(saved.error());
    });
  }

  std::optional<std::filesystem::path> m_folder;
  std::unique_ptr<StoreFiles> m_files;
  SerialWorker m_worker;  // last: its jobs use the members above until it has finished them
};

}  // namespace

std::unique_ptr<Plugin> make_store_plugin(boost::asio::any_io_executor blocking,
                                          std::optional<std::filesystem::path> folder) {
  return std::make_unique<StorePlugin>(std::move(blocking), std::move(folder));
}

}  // namespace qv::shell
