#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>

#include "shell/ipc.h"
#include "support/json_decoder.h"

namespace qv::shell::gtk {

/// A named set of file extensions the picker offers ("Images": png, jpg).
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  static constexpr std::string_view json_name = "FileFilter";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("name", &FileFilter::name),
                           json::field("extensions", &FileFilter::extensions));
  }
};

struct FileRequest {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title;
  bool multiple = false;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
  std::vector<FileFilter> filters;
};

/// Shows the desktop's file or folder picker (a portal where one runs), modal to parent, and
/// answers reply with the chosen path, a list of paths when several may be chosen, or null
/// when the user cancelled. Main thread only.
void show_file_chooser(GtkWindow* parent, const FileRequest& request, Reply reply);

}  // namespace qv::shell::gtk
