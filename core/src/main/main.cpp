// Process entry and start-up: the whole life of the native process.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <pthread.h>

#include "main/automation_commands.h"
#include "main/command_families.h"
#include "main/dialog_folder_picker.h"
#include "main/dispatcher.h"
#include "main/shell_callbacks.h"
#include "shell/channel.h"
#include "shell/context.h"
#include "shell/packed_assets.h"
#include "shell/plugins/dialog_plugin.h"
#include "shell/plugins/launch_plugins.h"
#include "shell/plugins/log_plugin.h"
#include "shell/plugins/notification_plugin.h"
#include "shell/plugins/opener_plugin.h"
#include "shell/plugins/store_plugin.h"
#include "shell/plugins/vault_key.h"
#include "shell/plugins/vault_plugin.h"
#include "shell/shell.h"
#include "support/logging.h"
#include "support/os_error.h"
#include "support/runtime.h"

namespace qv {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop";
constexpr std::size_t kStartupStack = std::size_t{8} << 20;
constexpr int kContextPanicStatus = 101;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

struct Options {
  bool automation = false;                  // tests only: lets WebDriver drive the windows
  bool automation_single_instance = false;  // tests only: the automated app takes hand-overs
  std::vector<std::string> arguments;       // the rest, deep links among them
};

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--automation-single-instance") {
      options.automation_single_instance = true;
    } else {
      options.arguments.emplace_back(argument);
    }
  }
  return options;
}

void add_plugin(shell::Shell& shell, std::unique_ptr<shell::Plugin> plugin) {
  if (auto added = shell.plugins().add(std::move(plugin)); !added) {
    fatal(added.error());
  }
}

// Channels passed in a call's arguments write back to the calling page.
commands::OpenChannel page_channel_opener(const shell::CommandCall& call) {
  return [call](const nlohmann::json& argument) -> Result<ChannelSink> {
    auto channel = shell::channel_from_arg(call, argument);
    if (!channel) {
      return Err{channel.error()};
    }
    return ChannelSink([channel = channel.value()](
                           std::string_view json_text) { return channel.send_json(json_text); },
                       [channel = channel.value()](std::function<void()> resume) {
                         channel.when_room(std::move(resume));
                       });
  };
}

struct ContextJob {
  std::optional<Result<shell::ShellContext>> result;
};

void* build_context_on_thread(void* data) {
  auto& job = *static_cast<ContextJob*>(data);
  try {
    job.result.emplace(
        shell::build_context(generated::page_assets(), generated::shell_resources()));
  } catch (const std::exception& e) {
    job.result.emplace(err(std::string(e.what())));
  }
  return nullptr;
}

// Built on a thread of its own with a large stack, then joined: nothing runs beside start-up.
shell::ShellContext build_context() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStartupStack);
  ContextJob job;
  pthread_t thread{};
  const int created = pthread_create(&thread, &attributes, build_context_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    fatal("unable to create thread with 8MiB stack: " +
          os_error_text(std::error_code(created, std::system_category())));
  }
  pthread_setname_np(thread, "generate-ctx");
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "creating the generated context panicked: %s\n",
                 job.result ? job.result->error().c_str() : "no result");
    std::exit(kContextPanicStatus);
  }
  return std::move(*job.result).value();
}

int run_app(const Options& options) {
  using namespace log;
  if (!install(std::make_unique<JsonLogger>(LogFilter::from_environment(), stdout_sink()))) {
    fatal("the log subscriber could not be installed");
  }
  info(kLogTarget, "starting", {{"version", QV_APP_VERSION}});
  auto shell =
      shell::make_shell({.automation = options.automation,
                         .single_instance_under_automation = options.automation_single_instance,
                         .arguments = options.arguments});
  auto services = dispatch::make_program_services();
  services.tools.emit_event = [events = shell->shared_events()](std::string_view event,
                                                                const nlohmann::json& payload) {
    events->emit(event, payload);
  };
  services.workspace.folder_picker = make_dialog_folder_picker(*shell);
  shell->set_files_dropped_handler(
      [drops = services.workspace.dropped_files](const std::string& window_label,
                                                 const std::vector<std::string>& paths) {
        drops->record(window_label, paths);
      });
  // Before the plugins, whose blocking work runs on its pool; ended before the shell, which
  // owns them. Jobs a plugin still holds then are finished or dropped by the plugin itself.
  Runtime runtime;
  // The program's shell plugins, in the order of their set-up.
  add_plugin(*shell, shell::make_log_plugin());
  add_plugin(*shell, shell::make_dialog_plugin(*shell));
  add_plugin(*shell, shell::make_notification_plugin(runtime.blocking_executor()));
  add_plugin(*shell, shell::make_store_plugin(runtime.blocking_executor()));
  add_plugin(*shell, shell::make_opener_plugin());
  add_plugin(*shell, shell::make_single_instance_plugin(shell->launches(), focus_main_window));
  add_plugin(*shell, shell::make_deep_link_plugin(shell->launches()));
  add_plugin(*shell,
             shell::make_vault_plugin(runtime.blocking_executor(), shell::hash_vault_password));
  auto commands = dispatch::program_commands(services);
  if (options.automation) {
    auto seams = dispatch::automation_commands(
        services.workspace.dropped_files,
        [events = shell->shared_events()](std::string_view label, std::string_view event,
                                          const nlohmann::json& payload) {
          events->emit_to(label, event, payload);
        });
    commands.insert(commands.end(), seams.begin(), seams.end());
  }
  dispatch::Dispatcher dispatcher(runtime, commands);
  shell->set_invoke_handler([&dispatcher](shell::CommandCall call, const shell::Reply& reply) {
    auto open_channel = page_channel_opener(call);
    dispatcher.dispatch(
        {std::move(call.name), std::move(call.args), call.window_label, std::move(open_channel)},
        [reply](Result<std::string, std::string> answer) {
          if (answer) {
            reply.resolve(std::move(answer).value());
          } else {
            reply.reject(std::move(answer).error());
          }
        });
  });
  auto status = shell->run(build_context());
  // Browsers the agent opened die with the app, and their profiles go with them; before the
  // runtime goes, whose executor their processes are watched on.
  services.browser->close_all();
  if (!status) {
    fatal("error while running the application: " + status.error());
  }
  return status.value();
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  // A pipe whose reader has gone (a child, a closed output) must surface as a write error,
  // never end the process. Children are started with the default disposition again.
  std::signal(SIGPIPE, SIG_IGN);
  // A failure outside any call (out of memory, a thread that cannot start) ends the app with
  // its reason rather than an abort.
  try {
    return qv::run_app(qv::read_options(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the application failed: %s\n", error.what());
  } catch (...) {
    std::fputs("the application failed\n", stderr);
  }
  return EXIT_FAILURE;
}
