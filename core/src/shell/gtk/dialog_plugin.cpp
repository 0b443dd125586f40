/*
 * Answers the page's dialog commands by decoding their arguments into a MessageRequest or a
 * FileRequest and showing the matching GTK dialog over the calling window. Decoding finishes
 * before a dialog appears, so a bad argument rejects the reply and shows nothing. The reply
 * travels with the dialog and is settled later from the GTK main loop, usually long after invoke
 * has returned. Separately, setup hooks new windows so that their web views' script dialogs go to
 * answer_script_dialog.
 */
#include "shell/plugins/dialog_plugin.h"

#include <array>

#include "shell/gtk/file_chooser.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/message_dialog.h"
#include "shell/plugin_args.h"

namespace qv::shell {
namespace gtk {
namespace {

// The order must match the enumerators of MessageKind, because read_message casts the index
// straight to the enum: "error" is index 2 and becomes MessageKind::Error. kButtons follows
// MessageButtons in the same way.
constexpr std::array<std::string_view, 3> kKinds{"info", "warning", "error"};
constexpr std::array<std::string_view, 3> kButtons{"ok", "ok_cancel", "yes_no"};

// A word of a small vocabulary, or why it is not one.
template <std::size_t N>
Result<std::size_t> word_index(const PluginArgs& args, std::string_view key,
                               const std::array<std::string_view, N>& words) {
  auto word = args.optional<std::string>(key);
  if (!word) {
    return Err{std::move(word).error()};
  }
  // An absent key gives index 0, so the first word of each table is the default: "info" and "ok".
  if (!word.value()) {
    return std::size_t{0};
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (*word.value() == words[i]) {
      return i;
    }
  }
  return Err{args.invalid(key, "unknown variant `" + *word.value() + "`")};
}

Result<MessageRequest> read_message(const PluginArgs& args) {
  auto message = args.required<std::string>("message");
  auto title = args.optional<std::string>("title");
  auto kind = word_index(args, "kind", kKinds);
  auto buttons = word_index(args, "buttons", kButtons);
  auto ok_label = args.optional<std::string>("okLabel");
  auto cancel_label = args.optional<std::string>("cancelLabel");
  // Every value() below relies on this check having returned if one of the results failed.
  if (auto failure = first_failure(message, title, kind, buttons, ok_label, cancel_label)) {
    return Err{std::move(*failure)};
  }
  return MessageRequest{std::move(message).value(),
                        title.value().value_or(""),
                        static_cast<MessageKind>(kind.value()),
                        static_cast<MessageButtons>(buttons.value()),
                        ok_label.value().value_or(""),
                        cancel_label.value().value_or("")};
}

Result<FileRequest> read_file_request(const PluginArgs& args, bool save) {
  auto title = args.optional<std::string>("title");
  // A save dialog picks one new file: "directory" and "multiple" mean nothing there.
  auto directory = args.optional<bool>("directory");
  auto multiple = args.optional<bool>("multiple");
  auto default_path = args.optional<std::string>("defaultPath");
  auto filters = args.optional<std::vector<FileFilter>>("filters");
  // The two flags are decoded for a save as well, so one that fails to decode rejects the call
  // even though a save ignores its value.
  if (auto failure = first_failure(title, directory, multiple, default_path, filters)) {
    return Err{std::move(*failure)};
  }
  FileRequest request;
  request.action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : (directory.value().value_or(false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                             : GTK_FILE_CHOOSER_ACTION_OPEN);
  request.title = title.value().value_or("");
  request.multiple = !save && multiple.value().value_or(false);
  request.default_path = std::move(default_path).value();
  request.filters = std::move(filters).value().value_or(std::vector<FileFilter>{});
  return request;
}

class DialogPlugin final : public Plugin {
 public:
  explicit DialogPlugin(GtkShell& shell) : m_shell(shell) {}

  std::string_view name() const override { return "dialog"; }

  Result<Ok> setup(ShellServices& /*services*/) override {
    // GtkShell runs plugin setup before it opens the first windows, so the hook reaches those too.
    m_shell.on_window_created([](WebWindow& window) {
      g_signal_connect(window.view(), "script-dialog", G_CALLBACK(answer_script_dialog), nullptr);
    });
    return Ok{};
  }

  // main thread only
  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    const PluginArgs args(call);
    auto* caller = m_shell.find(call.window_label);
    // A label without an open window leaves parent null; the dialog is then shown without a parent
    // instead of the call failing.
    GtkWindow* parent = caller != nullptr ? caller->window() : nullptr;
    if (command == "message") {
      auto request = read_message(args);
      if (!request) {
        reply.reject(std::move(request).error());
        return;
      }
      // The callback holds its own copy of reply, since the dialog is answered after this call
      // returns. The result is JSON text, the bare word true or false.
      show_message_dialog(parent, request.value(),
                          [reply](bool accepted) { reply.resolve(accepted ? "true" : "false"); });
    } else if (command == "open" || command == "save") {
      auto request = read_file_request(args, command == "save");
      if (!request) {
        reply.reject(std::move(request).error());
        return;
      }
      show_file_chooser(parent, request.value(), std::move(reply));
    } else {
      reply.reject(command_not_found(call.name));
    }
  }

 private:
  GtkShell& m_shell;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<Plugin> make_dialog_plugin(Shell& shell) {
  // The GTK backend makes every shell of this build.
  return std::make_unique<gtk::DialogPlugin>(static_cast<gtk::GtkShell&>(shell));
}

}  // namespace qv::shell
