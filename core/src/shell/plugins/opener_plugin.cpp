/*
 * Opens a URL with the system when it matches the URL patterns granted to this plugin. setup
 * copies those patterns from the permission sets, so it must run before invoke, and later changes
 * to the sets would not be seen.
 */
#include "shell/plugins/opener_plugin.h"

#include "platform/url_launcher.h"
#include "shell/context.h"
#include "shell/plugin_args.h"
#include "shell/url_scope.h"

namespace qv::shell {
namespace {

class OpenerPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }

  Result<Ok> setup(ShellServices& services) override {
    m_scope = services.context.permissions.url_scope(name());
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command != "open_url") {
      reply.reject(command_not_found(call.name));
      return;
    }
    auto url = PluginArgs(call).required<std::string>("url");
    if (!url) {
      reply.reject(std::move(url).error());
      return;
    }
    // Must stay ahead of open_with_system: the permission set admits the command as a whole, and
    // only this check looks at the URL itself.
    if (!url_in_scope(url.value(), m_scope)) {
      reply.reject("Not allowed to open url " + url.value());
      return;
    }
    auto opened = platform::open_with_system(url.value());
    opened ? reply.resolve("null") : reply.reject(std::move(opened).error());
  }

 private:
  std::vector<std::string> m_scope;
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() {
  return std::make_unique<OpenerPlugin>();
}

}  // namespace qv::shell
