/*
 * Writes the page's log records into the same text log that receives the GLib records. setup opens
 * the log and must succeed before the first invoke, which writes through m_log without a check.
 * Each command is first read into a PageRecord, so nothing is written unless all its arguments are
 * valid.
 */
#include "shell/plugins/log_plugin.h"

#include "shell/app_dirs.h"
#include "shell/context.h"
#include "shell/plugin_args.h"
#include "shell/plugins/text_log.h"

namespace qv::shell {
namespace {

constexpr std::string_view kPageTarget = "webview";

// The page numbers its levels from 1 (trace) to 5 (error).
Result<log::Level> page_level(const PluginArgs& args, int level) {
  if (level < 1 || level > 5) {
    return err(args.invalid("level", "invalid value: integer `" + std::to_string(level) +
                                         "`, expected a level from 1 (trace) to 5 (error)"));
  }
  // Shifts the page's 1 to 5 down to 0 to 4, so 1 becomes 0 and 5 becomes 4; the cast relies on
  // log::Level numbering its levels in that order from 0.
  return static_cast<log::Level>(level - 1);
}

struct PageRecord {
  log::Level level;
  std::string target;  // "webview", or "webview:<location>" when the page names one
  std::string message;
};

Result<PageRecord> read_page_record(const PluginArgs& args) {
  // Read on its own first, because page_level needs an actual number; the remaining failures are
  // then gathered in one check.
  auto level = args.required<int>("level");
  if (!level) {
    return Err{std::move(level).error()};
  }
  auto parsed_level = page_level(args, level.value());
  auto message = args.required<std::string>("message");
  auto location = args.optional<std::string>("location");
  if (auto failure = first_failure(parsed_level, message, location)) {
    return Err{std::move(*failure)};
  }
  auto target = std::string(kPageTarget);
  // A location "main.js:7" gives the target "webview:main.js:7"; without one the target stays
  // "webview".
  if (location.value()) {
    target += ":" + *location.value();
  }
  return PageRecord{parsed_level.value(), std::move(target), std::move(message).value()};
}

class LogPlugin final : public Plugin {
 public:
  explicit LogPlugin(std::optional<std::filesystem::path> folder) : m_folder(std::move(folder)) {}

  std::string_view name() const override { return "log"; }

  Result<Ok> setup(ShellServices& services) override {
    const auto& config = services.context.config;
    // A folder given at construction wins over the application's log folder.
    const auto folder = m_folder.value_or(app_log_dir(config.identifier));
    auto opened = TextLog::open(folder / (config.product_name + ".log"), TextLog::kDefaultFileLimit,
                                log::stdout_sink());
    // A log that cannot be opened fails setup, and GLib records are not captured in that case.
    if (!opened) {
      return Err{std::move(opened).error()};
    }
    m_log = std::move(opened).value();
    capture_glib_records(m_log);
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command != "log") {
      reply.reject(command_not_found(call.name));
      return;
    }
    auto record = read_page_record(PluginArgs(call));
    if (!record) {
      reply.reject(std::move(record).error());
      return;
    }
    m_log->write(record.value().level, record.value().target, record.value().message);
    reply.resolve("null");
  }

 private:
  std::optional<std::filesystem::path> m_folder;
  std::shared_ptr<TextLog> m_log;
};

}  // namespace

std::unique_ptr<Plugin> make_log_plugin(std::optional<std::filesystem::path> folder) {
  return std::make_unique<LogPlugin>(std::move(folder));
}

}  // namespace qv::shell
