/*
 * Runs git as a child process and turns its outcome into either output or one error text.
 * git_command prepares the child, run_git runs it and judges the result, and the two run_git_step
 * functions combine them for the usual case of arguments in a directory. Callers with a special
 * command line or an output limit prepare the command themselves and call run_git directly.
 */
#include "workspace_git/git_runner.h"

#include <array>
#include <utility>

#include "support/os_error.h"
#include "support/utf8_text.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

// A token here would reach any remote git talks to; an askpass program would ask the user for
// a password behind the app's back.
constexpr std::array<std::string_view, 4> kRemovedVariables = {"GITHUB_TOKEN", "GH_TOKEN",
                                                               "GIT_ASKPASS", "SSH_ASKPASS"};

}  // namespace

Environment git_environment() {
  Environment environment = inherited_environment();
  for (std::string_view name : kRemovedVariables) {
    environment.erase(std::string(name));
  }
  // Set after the inherited values are copied, so it replaces whatever the program was started
  // with.
  environment["GIT_TERMINAL_PROMPT"] = "0";
  return environment;
}

ProcessOptions git_command(const fs::path& directory) {
  ProcessOptions options;
  options.program = "git";
  options.args = {"-C", directory.native()};
  options.environment = git_environment();
  options.stdin_mode = StdioMode::Null;
  return options;
}

std::string decoded_trimmed(std::string_view bytes) {
  // The copy is made within this expression, while the decoded text the trimmed view may point
  // into is still alive.
  return std::string(trim_unicode_whitespace(lossy_utf8(bytes)));
}

// Standard error comes first because git writes its reasons there; the status text is used only
// when both streams are blank.
std::string git_exit_error(std::string_view label, const ProcessOutput& output) {
  if (std::string text = decoded_trimmed(output.stderr_text); !text.empty()) {
    return text;
  }
  if (std::string text = decoded_trimmed(output.stdout_text); !text.empty()) {
    return text;
  }
  return std::string(label) + " exited with status " + exit_status_text(output.status);
}

std::string git_start_error(const GitStep& step, const std::error_code& error) {
  return std::string(step.start_failure) + ": " + os_error_text(error);
}

Result<ProcessOutput> run_git(const GitStep& step, ProcessOptions command,
                              std::size_t stdout_limit) {
  auto ran = run_to_completion(std::move(command), std::nullopt, stdout_limit);
  if (!ran) {
    return err(git_start_error(step, ran.error()));
  }
  // A child ended for reaching the limit does not exit successfully, so without the stdout_cut
  // test each cut preview would be reported as a failure.
  if (!ran.value().status.success() && !ran.value().stdout_cut) {
    return err(git_exit_error(step.label, ran.value()));
  }
  return std::move(ran.value());
}

Result<std::string> run_git_step(const GitStep& step, const fs::path& directory,
                                 std::vector<std::string> args) {
  ProcessOptions command = git_command(directory);
  // "-C" is an option of git itself and must stand before the subcommand, so the step's arguments
  // are appended.
  command.args.insert(command.args.end(), std::make_move_iterator(args.begin()),
                      std::make_move_iterator(args.end()));
  auto ran = run_git(step, std::move(command));
  if (!ran) {
    return Err{std::move(ran).error()};
  }
  // Left undecoded and untrimmed, since the NUL-separated worktree list is parsed from these exact
  // bytes.
  return std::move(ran.value().stdout_text);
}

Result<std::string> run_git_step_trimmed(const GitStep& step, const fs::path& directory,
                                         std::vector<std::string> args) {
  auto output = run_git_step(step, directory, std::move(args));
  if (!output) {
    return Err{std::move(output).error()};
  }
  return decoded_trimmed(output.value());
}

}  // namespace qv::workspace_git
