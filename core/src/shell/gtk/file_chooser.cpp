/*
 * Shows a native GTK file chooser and turns its response into the JSON text that settles a reply.
 * show_file_chooser configures the dialog and returns without waiting; the reply stays in a
 * heap-allocated PendingChoice that travels as the signal's data pointer. on_response takes
 * ownership of both that record and the dialog, and answers with null, the chosen paths or a
 * rejection.
 */
#include "shell/gtk/file_chooser.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "shell/gtk/gobject.h"

namespace qv::shell::gtk {
namespace {

struct PendingChoice {
  Reply reply;
  bool multiple;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      // Extensions are given without the dot: "png" becomes the pattern "*.png".
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

void apply_default_path(GtkFileChooser* chooser, const FileRequest& request) {
  if (!request.default_path) {
    return;
  }
  const std::filesystem::path path(*request.default_path);
  std::error_code error;
  // With an error code this overload does not throw: a path that is missing or cannot be read
  // counts as no directory and falls through to the file cases.
  if (std::filesystem::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    // Saving to /data/report.pdf starts in /data with report.pdf filled in. A bare report.pdf
    // fills in the name and leaves the folder to the chooser.
    if (path.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// Paths go to the page as JSON text, which holds only Unicode.
Result<nlohmann::json> chosen_paths(GtkFileChooser* chooser, bool multiple) {
  auto paths = nlohmann::json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    const auto* path = static_cast<const gchar*>(item->data);
    if (g_utf8_validate(path, -1, nullptr)) {
      paths.push_back(path);
    }
  }
  const auto chosen = g_slist_length(files);
  g_slist_free_full(files, g_free);
  // One path that is not UTF-8 fails the whole choice, so the page is not handed a list that
  // silently lacks a file.
  if (paths.size() != chosen) {
    return err("the chosen path is not valid UTF-8 and cannot be passed to the page");
  }
  if (multiple) {
    return paths;
  }
  return paths.empty() ? nlohmann::json() : paths.front();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Both owners are in place before the first return, so cancelling also frees the record and
  // drops the dialog reference that gtk_file_chooser_native_new gave to show_file_chooser.
  std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
  GObjectPtr<GtkNativeDialog> owned(dialog);
  if (response != GTK_RESPONSE_ACCEPT) {
    pending->reply.resolve("null");
    return;
  }
  auto paths = chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple);
  paths ? pending->reply.resolve(paths.value().dump()) : pending->reply.reject(paths.error());
}

}  // namespace

void show_file_chooser(GtkWindow* parent, const FileRequest& request, Reply reply) {
  const bool save = request.action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), parent, request.action, save ? "_Save" : "_Open", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, request.filters);
  apply_default_path(chooser, request);
  auto* pending = new PendingChoice{std::move(reply), request.multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace qv::shell::gtk
