/*
 * Copies or moves one regular file within the workspace and answers JSON with both paths and the
 * size. Both tools begin with prepare_transfer, which settles the source before the destination;
 * until it succeeds, missing parent folders are the one thing it may have created. A copy then
 * goes from the opened source through atomic_copy. A move tries a rename first and turns to
 * copy-then-remove just for EXDEV. The SysResult helpers hand back error codes, and their callers
 * put them into words.
 */
#include "tools/copy_move.h"

#include <cerrno>

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <unistd.h>

#include "support/os_error.h"
#include "tools/atomic_write.h"
#include "tools/protected_paths.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

// Equal paths, or two names of one file (a link or a hard link): copying or moving a file onto
// itself must never truncate or lose it.
bool same_file(const CopySource& source, const ConfinedPath& destination) {
  // Equal paths need no stat. For different paths the inode decides, because renameat between two
  // hard links of one file does nothing and still reports success.
  if (source.file.path == destination.path) {
    return true;
  }
  // A failed stat, as for a destination that does not exist yet, counts as a different file. The
  // device is compared too, since inode numbers are unique only within one file system.
  auto existing = destination.workspace.stat(destination.path);
  return existing && existing.value().st_dev == source.info.st_dev &&
         existing.value().st_ino == source.info.st_ino;
}

// Keeps the argument texts as they were given, for the answer, beside the paths they resolved to.
// source.info is the state at check time; its mode and size are used later without another stat.
struct Transfer {
  std::string source_text;
  std::string destination_text;
  CopySource source;
  ConfinedPath destination;
};

// The steps copy_file and move_file share up to the destination checks; move_file adds its own
// refusal of a denied source between them.
template <class Args>
Result<Transfer, std::string> prepare_transfer(std::string_view workspace, const Args& args,
                                               bool is_move) {
  auto source_text = required_arg_error(args.source_path, "sourcePath");
  if (!source_text) {
    return err(std::move(source_text.error()));
  }
  auto destination_text = required_arg_error(args.destination_path, "destinationPath");
  if (!destination_text) {
    return err(std::move(destination_text.error()));
  }
  auto source = resolve_copy_source(workspace, source_text.value());
  if (!source) {
    return err(std::move(source.error()));
  }
  // The rule is looked up for a copy as well but refuses just a move, which takes the source away;
  // a copy leaves the source in place.
  if (auto reason = desktop_denied_reason(source.value().file.path.native()); reason && is_move) {
    return err(fmt::format("move denied on desktop: {}", *reason));
  }
  auto destination = resolve_destination_path(workspace, destination_text.value());
  if (!destination) {
    return err(std::move(destination.error()));
  }
  // Has to come before check_copy_destination, which would call the source's own name an existing
  // destination, or let it through with overwrite.
  if (same_file(source.value(), destination.value())) {
    return err("source and destination are the same file");
  }
  // Last because it may create folders: a transfer refused by an earlier step leaves no new
  // folders behind.
  auto checked =
      check_copy_destination(destination.value(), args.overwrite, args.create_directories);
  if (!checked) {
    return err(std::move(checked.error()));
  }
  return Transfer{std::move(source_text.value()), std::move(destination_text.value()),
                  std::move(source.value()), std::move(destination.value())};
}

// O_NOFOLLOW makes the open fail if the last component has become a link since the checks.
// O_NONBLOCK keeps it from hanging on a FIFO that has no writer, and makes no difference for a
// regular file.
SysResult<UniqueFd> open_source(const Transfer& transfer) {
  return transfer.source.file.workspace.open(transfer.source.file.path,
                                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
}

// An existing destination is replaced in one step with overwrite, and never without it.
SysResult<Ok> rename_entry(const ConfinedPath& from, const ConfinedPath& to, bool overwrite) {
  // Each parent is held as a descriptor, so the calls below act on a bare name in a fixed folder.
  // Both results must outlive those calls, as they own the descriptors and the strings behind the
  // c_str pointers.
  auto source = from.workspace.parent_of(from.path);
  auto target = to.workspace.parent_of(to.path);
  if (!source || !target) {
    // When both lookups fail, the source's error is the one reported.
    return Err{source ? target.error() : source.error()};
  }
  const int from_dir = source.value().dir.get();
  const int to_dir = target.value().dir.get();
  const char* from_name = source.value().name.c_str();
  const char* to_name = target.value().name.c_str();
  if (overwrite) {
    return ::renameat(from_dir, from_name, to_dir, to_name) == 0 ? SysResult<Ok>(Ok{})
                                                                 : SysResult<Ok>(Err{last_error()});
  }
  // The kernel tests for the name and takes it in one step, so a file that appears after
  // check_copy_destination gives EEXIST here instead of being replaced.
  if (::renameat2(from_dir, from_name, to_dir, to_name, RENAME_NOREPLACE) == 0) {
    return Ok{};
  }
  // EINVAL is the answer of a file system that lacks the flag. Other errors go back to move_file,
  // which turns EEXIST into the refusal text and EXDEV into a copy.
  if (errno != EINVAL) {
    return Err{last_error()};
  }
  // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
  if (::linkat(from_dir, from_name, to_dir, to_name, 0) != 0) {
    return Err{last_error()};
  }
  ::unlinkat(from_dir, from_name, 0);
  return Ok{};
}

// Unlinks the name itself, so a link is removed and not its target. With flags of 0 a folder is an
// error, not a removal.
SysResult<Ok> remove_entry(const ConfinedPath& entry) {
  auto parent = entry.workspace.parent_of(entry.path);
  if (!parent) {
    return Err{parent.error()};
  }
  if (::unlinkat(parent.value().dir.get(), parent.value().name.c_str(), 0) != 0) {
    return Err{last_error()};
  }
  return Ok{};
}

// One text for both moments at which a taken name shows up: the early check and a later
// file_exists from the rename, the copy or the commit.
std::string exists_refusal() {
  return "destination already exists and overwrite is false";
}

// Across file systems: a whole copy is made beside the destination before anything changes.
// It takes the destination's place (swapped with an old destination, which stays under the
// copy's temporary name) and only then is the source removed; when that fails the old
// destination is swapped back, so a failed move leaves both files as they were.
Result<Ok, std::string> move_across_devices(const Transfer& transfer, bool overwrite,
                                            const std::error_code& rename_error) {
  const auto copy_failed = [&](const std::error_code& error) {
    return err(fmt::format("move failed: {}; copy fallback failed: {}", os_error_text(rename_error),
                           os_error_text(error)));
  };
  auto source = open_source(transfer);
  auto parent = transfer.destination.workspace.parent_of(transfer.destination.path);
  if (!source || !parent) {
    return copy_failed(source ? parent.error() : source.error());
  }
  // Borrowed from parent, which has to stay alive until the last call that uses dir, including the
  // undo steps at the end.
  const int dir = parent.value().dir.get();
  const std::string& name = parent.value().name;
  // The mask keeps the permission bits and drops the file type, set-user-ID, set-group-ID and
  // sticky bits: 0104755 becomes 0755. The copy is made in the destination's own folder because
  // neither a rename nor a link can cross file systems.
  auto pending = PendingFile::create(dir, name, {transfer.source.info.st_mode & 0777, overwrite});
  if (!pending) {
    return copy_failed(pending.error());
  }
  if (auto copied = copy_content(source.value().get(), pending.value().fd()); !copied) {
    return copy_failed(copied.error());
  }
  // Tried without replacing even when overwrite is set: a free name is taken directly and
  // swapped_with stays empty, while file_exists leads to the exchange below.
  auto placed = pending.value().commit(name, false);
  std::string swapped_with;  // the temporary name that holds the old destination
  if (!placed && placed.error() == std::errc::file_exists && overwrite) {
    // RENAME_EXCHANGE needs an existing name on both sides, so the copy must have one before the
    // swap.
    auto temporary = pending.value().link_temporary();
    if (!temporary) {
      return copy_failed(temporary.error());
    }
    const bool swapped =
        ::renameat2(dir, temporary.value().c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0;
    placed = swapped ? SysResult<Ok>(Ok{}) : SysResult<Ok>(Err{last_error()});
    // Set only after a successful swap, because the undo step reads it to tell whether there is an
    // old destination to bring back.
    swapped_with = swapped ? temporary.value() : std::string();
  }
  // An old destination that vanished before the exchange gives ENOENT and ends in the copy failure
  // text.
  if (!placed) {
    return placed.error() == std::errc::file_exists ? err(exists_refusal())
                                                    : copy_failed(placed.error());
  }
  // The undo depends on how the copy got its name: after a swap a second exchange brings the old
  // destination back, and on a name that was free the copy is unlinked, so the file does not stay
  // in both places.
  if (auto removed = remove_entry(transfer.source.file); !removed) {
    if (!swapped_with.empty()) {
      ::renameat2(dir, swapped_with.c_str(), dir, name.c_str(), RENAME_EXCHANGE);
    } else {
      ::unlinkat(dir, name.c_str(), 0);
    }
    return err(os_failure("move failed after copy fallback", removed.error()));
  }
  return Ok{};
}

}  // namespace

Result<CopySource, std::string> resolve_copy_source(std::string_view workspace,
                                                    std::string_view source) {
  auto confined =
      confine_for(workspace, source, Existence::Existing, "file not found or not readable", "read");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  auto info = probe_regular_file(confined.value());
  if (!info) {
    return err(open_failure_text(info.error(), "source path is not a regular file"));
  }
  const auto size = static_cast<std::uint64_t>(info.value().st_size);
  // The limit itself is allowed: 2097152 bytes pass and 2097153 are refused. This is the size at
  // check time; nothing has been read yet.
  if (size > MAX_TOOL_FILE_BYTES) {
    return err(fmt::format("source file is too large ({} bytes); max is {} bytes", size,
                           MAX_TOOL_FILE_BYTES));
  }
  return CopySource{std::move(confined.value()), info.value()};
}

Result<ConfinedPath, std::string> resolve_destination_path(std::string_view workspace,
                                                           std::string_view destination) {
  auto confined = confine_for(workspace, destination, Existence::MayBeNew,
                              "invalid destination path", "write", Access::Changes);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  return std::move(confined.value());
}

Result<Ok, std::string> check_copy_destination(const ConfinedPath& destination, bool overwrite,
                                               bool create_directories) {
  if (auto reason = reason_for_any_form(destination.path, desktop_denied_reason)) {
    return err(fmt::format("destination denied on desktop: {}", *reason));
  }
  const fs::path parent = destination.path.parent_path();
  std::error_code error;
  // The error_code overload answers false instead of throwing when the lookup fails, so such a
  // parent is handled like a missing one.
  if (!parent.empty() && !fs::exists(parent, error)) {
    if (!create_directories) {
      return err("destination parent directory does not exist");
    }
    if (auto made = destination.workspace.create_directories(parent); !made) {
      return err(os_failure("failed to create parent directories", made.error()));
    }
  }
  // A failed stat is taken as a free name, leaving other trouble to the rename or copy that
  // follows. The folder test comes before the overwrite test, so a folder is refused even with
  // overwrite.
  if (auto existing = destination.workspace.stat(destination.path)) {
    if (S_ISDIR(existing.value().st_mode)) {
      return err("destination path is a directory");
    }
    if (!overwrite) {
      return err(exists_refusal());
    }
  }
  return Ok{};
}

ToolOutcome copy_file(std::string_view workspace, const CopyFileArgs& args) {
  auto transfer = prepare_transfer(workspace, args, false);
  if (!transfer) {
    return err(std::move(transfer.error()));
  }
  const Transfer& prepared = transfer.value();
  auto source = open_source(prepared);
  if (!source) {
    return err(os_failure("copy failed", source.error()));
  }
  // Without overwrite the copy is only linked in where the name is still free.
  auto copied =
      atomic_copy(prepared.destination.workspace, source.value().get(), prepared.destination.path,
                  prepared.source.info.st_mode, args.overwrite);
  if (!copied) {
    // A name taken between the checks and the final link gets the same text as the early refusal.
    if (!args.overwrite && copied.error() == std::errc::file_exists) {
      return err(exists_refusal());
    }
    return err(os_failure("copy failed", copied.error()));
  }
  // The size is the one atomic_copy answered, which can differ from source.info.st_size if the
  // file changed after the checks.
  return nlohmann::json{
      {"destinationPath",
       display_path(workspace, prepared.destination.path, prepared.destination_text)},
      {"size", copied.value()},
      {"sourcePath", display_path(workspace, prepared.source.file.path, prepared.source_text)}};
}

ToolOutcome move_file(std::string_view workspace, const MoveFileArgs& args) {
  auto transfer = prepare_transfer(workspace, args, true);
  if (!transfer) {
    return err(std::move(transfer.error()));
  }
  const Transfer& prepared = transfer.value();
  auto renamed = rename_entry(prepared.source.file, prepared.destination, args.overwrite);
  if (!renamed) {
    if (!args.overwrite && renamed.error() == std::errc::file_exists) {
      return err(exists_refusal());
    }
    // Only a move between file systems can succeed by copying; any other rename failure would
    // fail the same way for the copy's final rename or the source's removal.
    if (renamed.error().value() != EXDEV) {
      return err(os_failure("move failed", renamed.error()));
    }
    if (auto moved = move_across_devices(prepared, args.overwrite, renamed.error()); !moved) {
      return err(std::move(moved.error()));
    }
  }
  // The size comes from the stat made during the checks, as the source name is gone by now.
  // sourcePath is echoed as given, where copy_file passes it through display_path.
  return nlohmann::json{{"destinationPath", display_path(workspace, prepared.destination.path,
                                                         prepared.destination_text)},
                        {"size", static_cast<std::uint64_t>(prepared.source.info.st_size)},
                        {"sourcePath", prepared.source_text}};
}

}  // namespace qv::tools
