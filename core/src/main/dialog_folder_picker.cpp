/*
 * Lets a command ask the user for a folder by invoking the dialog plugin on the main thread.
 * pick_folder only posts a job; that job finds the plugin, opens the dialog in directory mode and
 * hands done a path, an empty choice or an error.
 */
#include "main/dialog_folder_picker.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "support/main_thread.h"

namespace qv {
namespace {

class DialogFolderPicker final : public commands::FolderPicker {
 public:
  explicit DialogFolderPicker(shell::Shell& shell) : m_shell(shell) {}

  void pick_folder(const std::string& window_label,
                   std::function<void(commands::FolderChoice)> done) override {
    // The job holds a bare this, so the picker must still exist when the main thread runs it; the
    // label and done are held by value.
    post_to_main([this, window_label, done = std::move(done)] {
      shell::Plugin* dialog = m_shell.plugins().find("dialog");
      if (dialog == nullptr) {
        done(err("the dialog service is not available"));
        return;
      }
      const shell::CommandCall call{"plugin:dialog|open", R"({"directory":true})", window_label,
                                    nullptr};
      dialog->invoke(call, "open", shell::Reply([done](bool ok, const std::string& text) {
                       done(choice_from(ok, text));
                     }));
    });
  }

 private:
  static commands::FolderChoice choice_from(bool ok, const std::string& text) {
    if (!ok) {
      return err(text);
    }
    // Parsing runs with exceptions off: "/w" in quotes gives the path /w, while null, or text that
    // does not parse, gives the empty choice.
    const auto answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_string()) {
      return std::optional<std::string>(answer.get<std::string>());
    }
    return std::optional<std::string>();  // null: the user cancelled
  }

  shell::Shell& m_shell;
};

}  // namespace

std::shared_ptr<commands::FolderPicker> make_dialog_folder_picker(shell::Shell& shell) {
  return std::make_shared<DialogFolderPicker>(shell);
}

}  // namespace qv
