#include <string_view>

#include <gio/gio.h>

#include "platform/notifications.h"
#include "platform/session_bus_linux.h"

namespace qv::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Quorvantel Desktop";
constexpr gint32 kServerDefaultExpiry = -1;
constexpr gint kCallTimeoutMs = 25'000;  // GDBus's own default, named

// The Notify call directly rather than GNotification: GNotification needs a registered
// GApplication (a headless driver has none) and reports no failure, while a failure here must
// be logged and returned.
class FreedesktopNotifier final : public Notifier {
 public:
  std::optional<std::string> show(const DesktopNotification& notification) override {
    auto bus = session_bus();
    if (!bus) {
      return std::move(bus).error();
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* parameters =
        g_variant_new("(susssasa{sv}i)", kAppName, 0U, "", notification.summary.c_str(),
                      notification.body.c_str(), &actions, &hints, kServerDefaultExpiry);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.value().get(), kService, kObjectPath, kInterface, "Notify", parameters,
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
      return take_error_text(error);
    }
    g_variant_unref(reply);
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<Notifier> make_desktop_notifier() {
  return std::make_shared<FreedesktopNotifier>();
}

}  // namespace qv::platform
