/*
 * Shows or hides the launcher's badge by emitting a signal on the session bus. Each set_count call
 * gets the bus, builds the complete badge state and sends it, so no earlier count has to be
 * remembered. The flush blocks the calling thread, and success means that the signal went out, not
 * that a launcher showed it.
 */
#include <utility>

#include <gio/gio.h>

#include "platform/badge.h"
#include "platform/session_bus_linux.h"

namespace qv::platform {
namespace {

constexpr const char* kObjectPath = "/com/quorvantel/desktop/launcher_entry";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

class LauncherBadge final : public Badge {
 public:
  explicit LauncherBadge(std::string desktop_id)
      : m_app_uri("application://" + std::move(desktop_id)) {}

  std::optional<std::string> set_count(std::optional<std::int64_t> count) override {
    auto bus = session_bus();
    if (!bus) {
      return std::move(bus).error();
    }
    // g_variant_new consumes the builder and the emit call takes the floating result, so neither
    // is freed here.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // No count goes out as 0 with count-visible false; a count of 0 goes out as 0 with
    // count-visible true.
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    g_variant_builder_add(&properties, "{sv}", "count-visible",
                          g_variant_new_boolean(count.has_value() ? TRUE : FALSE));
    // Must be null before a GLib call that reports through it. The || below skips the flush after
    // a failed emit, so it is set at most once.
    GError* error = nullptr;
    GDBusConnection* connection = bus.value().get();
    // Flushing makes a failure to send show here instead of being lost in the queue.
    if (g_dbus_connection_emit_signal(connection, nullptr, kObjectPath, kInterface, "Update",
                                      g_variant_new("(sa{sv})", m_app_uri.c_str(), &properties),
                                      &error) == FALSE ||
        g_dbus_connection_flush_sync(connection, nullptr, &error) == FALSE) {
      return take_error_text(error);
    }
    return std::nullopt;
  }

 private:
  std::string m_app_uri;
};

}  // namespace

std::shared_ptr<Badge> make_launcher_badge(std::string desktop_id) {
  return std::make_shared<LauncherBadge>(std::move(desktop_id));
}

}  // namespace qv::platform
