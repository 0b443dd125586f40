/*
 * Joins the identifier onto the user folders GLib reports; the folders themselves are not created
 * here.
 */
#include "shell/app_dirs.h"

#include <glib.h>

namespace qv::shell {

std::filesystem::path app_config_dir(std::string_view identifier) {
  return std::filesystem::path(g_get_user_config_dir()) / identifier;
}

std::filesystem::path app_log_dir(std::string_view identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier / "logs";
}

}  // namespace qv::shell
