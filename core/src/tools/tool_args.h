/*
 * Defines one plain record per tool and describes to the JSON decoder how its keys map to members.
 * Each record's json_fields() returns a tuple that pairs a key with a member pointer; or_default()
 * keeps the member's initializer when the key is absent, and alias() accepts a second spelling.
 * The dispatcher decodes a record and hands it to the tool, which can then use the two helpers at
 * the end to normalise optional text. Key spellings are part of the agent's interface and differ
 * from member names in places, so renaming a member must not change its key.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "support/json_decoder.h"

namespace qv::tools {

// The argument records of the file and listing tools, as decoded from the agent's arguments.
// Defaults are those of an absent key.

struct ReadFileArgs {
  std::string path;
  // Optional, so that an absent bound stays distinct from an explicit 0. The record does not check
  // that the start lies before the end; both arrive as given.
  std::optional<std::uint64_t> start_line;
  std::optional<std::uint64_t> end_line;
  static constexpr std::string_view json_name = "ReadFileArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &ReadFileArgs::path),
                           qv::json::field("start_line", &ReadFileArgs::start_line),
                           qv::json::field("end_line", &ReadFileArgs::end_line));
  }
};

// Overwrites and creates missing folders unless told otherwise. The folder flag is read from
// "createDirectories", with no snake-case alias, although the member is spelled differently.
struct CreateFileArgs {
  std::string path;
  std::string content;
  bool overwrite = true;
  bool create_directories = true;
  static constexpr std::string_view json_name = "CreateFileArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        qv::json::field("path", &CreateFileArgs::path),
        qv::json::field("content", &CreateFileArgs::content),
        qv::json::field("overwrite", &CreateFileArgs::overwrite).or_default(),
        qv::json::field("createDirectories", &CreateFileArgs::create_directories).or_default());
  }
};

// Unlike the flags of the other records, backup has no or_default(): the optional itself carries
// the absence, and the code that reads the record has to turn it into true.
struct UpdateFileArgs {
  std::string path;
  std::string content;
  std::optional<bool> backup;  // absent means true
  static constexpr std::string_view json_name = "UpdateFileArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &UpdateFileArgs::path),
                           qv::json::field("content", &UpdateFileArgs::content),
                           qv::json::field("backup", &UpdateFileArgs::backup));
  }
};

// Decoded from text by the specialization below, not from a number, so the numeric values of the
// enumerators are not part of the interface.
enum class InsertPosition { Before, After };

}  // namespace qv::tools

/// "before" or "after".
template <>
struct qv::json::Decode<qv::tools::InsertPosition> {
  // The specialization must be declared before code that decodes an InsertPosition instantiates
  // the primary template, and it belongs to qv::json. That is why qv::tools is closed above and
  // reopened below.
  static Result<qv::tools::InsertPosition> decode(const Value& value);
};

namespace qv::tools {

struct InsertAtLineArgs {
  std::string path;
  // The 0 just keeps the member initialized. The field is not marked or_default(), so 0 is not
  // offered as the value of an absent key.
  std::uint64_t line = 0;
  std::string content;
  // Inserts before the given line when the agent names no position.
  InsertPosition position = InsertPosition::Before;
  static constexpr std::string_view json_name = "InsertAtLineArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &InsertAtLineArgs::path),
                           qv::json::field("line", &InsertAtLineArgs::line),
                           qv::json::field("content", &InsertAtLineArgs::content),
                           qv::json::field("position", &InsertAtLineArgs::position).or_default());
  }
};

// Has the same shape as FileExistsArgs, but stays a type of its own because json_name belongs to
// the type.
struct DeleteFileArgs {
  std::string path;
  static constexpr std::string_view json_name = "DeleteFileArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &DeleteFileArgs::path));
  }
};

struct FileExistsArgs {
  std::string path;
  static constexpr std::string_view json_name = "FileExistsArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &FileExistsArgs::path));
  }
};

struct GetFileInfoArgs {
  std::string path;
  // Off by default, and accepted as "include_content" or "includeContent".
  bool include_content = false;
  static constexpr std::string_view json_name = "GetFileInfoArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &GetFileInfoArgs::path),
                           qv::json::field("include_content", &GetFileInfoArgs::include_content)
                               .alias("includeContent")
                               .or_default());
  }
};

// A tag type carries the record name because a std::string_view cannot itself be a template
// argument.
struct CopyFileName {
  static constexpr std::string_view value = "CopyFileArgs";
};
struct MoveFileName {
  static constexpr std::string_view value = "MoveFileArgs";
};

/// The record of copy_file and of move_file: the same fields under two record names.
template <class RecordName>
struct TransferArgs {
  // Both paths are optional, so a record without them can still be decoded; required_arg_error
  // takes this form and reports a missing or blank value by key. The short spellings "source" and
  // "destination" fill the same members.
  std::optional<std::string> source_path;
  std::optional<std::string> destination_path;
  // The opposite of CreateFileArgs: an existing destination is replaced on explicit request, not
  // by default.
  bool overwrite = false;
  bool create_directories = true;
  static constexpr std::string_view json_name = RecordName::value;
  static constexpr auto json_fields() {
    return std::make_tuple(
        qv::json::field("sourcePath", &TransferArgs::source_path).alias("source"),
        qv::json::field("destinationPath", &TransferArgs::destination_path).alias("destination"),
        qv::json::field("overwrite", &TransferArgs::overwrite).or_default(),
        qv::json::field("createDirectories", &TransferArgs::create_directories).or_default());
  }
};

using CopyFileArgs = TransferArgs<CopyFileName>;
using MoveFileArgs = TransferArgs<MoveFileName>;

struct DeleteDirectoryArgs {
  std::string path;
  // Deleting a whole tree has to be asked for, whereas CreateDirectoryArgs below is recursive by
  // default.
  bool recursive = false;
  static constexpr std::string_view json_name = "DeleteDirectoryArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        qv::json::field("path", &DeleteDirectoryArgs::path),
        qv::json::field("recursive", &DeleteDirectoryArgs::recursive).or_default());
  }
};

struct CreateDirectoryArgs {
  std::string path;
  bool recursive = true;
  static constexpr std::string_view json_name = "CreateDirectoryArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        qv::json::field("path", &CreateDirectoryArgs::path),
        qv::json::field("recursive", &CreateDirectoryArgs::recursive).or_default());
  }
};

struct ListFilesArgs {
  // The path has a default here, so an empty argument object decodes to a non-recursive listing of
  // ".".
  std::string path = ".";
  bool recursive = false;
  static constexpr std::string_view json_name = "ListFilesArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &ListFilesArgs::path).or_default(),
                           qv::json::field("recursive", &ListFilesArgs::recursive).or_default());
  }
};

struct SearchReplaceArgs {
  std::string path;
  std::string old_string;
  std::string new_string;
  // The flag has two spellings, while "old_string" and "new_string" have one each. No check for an
  // empty old_string is made at this level.
  bool replace_all = false;
  static constexpr std::string_view json_name = "SearchReplaceArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &SearchReplaceArgs::path),
                           qv::json::field("old_string", &SearchReplaceArgs::old_string),
                           qv::json::field("new_string", &SearchReplaceArgs::new_string),
                           qv::json::field("replace_all", &SearchReplaceArgs::replace_all)
                               .alias("replaceAll")
                               .or_default());
  }
};

/// The value of two fields naming the same thing: the first when present, else the second,
/// trimmed; blank is absent, without falling back to the second.
std::optional<std::string> first_alias_value(const std::optional<std::string>& first,
                                             const std::optional<std::string>& second);

/// The trimmed value of an optional text field a tool requires, or "<key> is required".
Result<std::string> required_arg_error(const std::optional<std::string>& value,
                                       std::string_view key);

}  // namespace qv::tools
