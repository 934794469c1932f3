#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "platform/gtk/gio_url_opener.h"
#include "platform/gtk/gtk_application.h"
#include "platform/gtk/libsecret_store.h"

namespace nimbrel::platform::gtk {

std::optional<std::string> GtkPlatform::DisplayProblem() {
  constexpr const char* kHint = " Run it inside a desktop session or under xvfb-run.";
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool has_x11 = x11 != nullptr && *x11 != '\0';
  const bool has_wayland = wayland != nullptr && *wayland != '\0';
  if (!has_x11 && !has_wayland) {
    return std::string("nimbrel: no display found (DISPLAY is not set).") + kHint;
  }
  // GTK aborts the process when it cannot open the display later; checking here turns that into
  // a readable message.
  if (!gtk_init_check(nullptr, nullptr)) {
    const std::string name =
        has_wayland ? std::string("Wayland display ") + wayland : std::string("display ") + x11;
    return "nimbrel: cannot open the " + name + "." + kHint;
  }
  return std::nullopt;
}

std::unique_ptr<Application> GtkPlatform::CreateApplication(const std::string& app_id,
                                                            bool unique) {
  // The windows' class names the installed desktop entry (its StartupWMClass), so docks and task
  // switchers group them under its name and icon; GTK would derive "Nimbrel" from the program.
  gdk_set_program_class(app_id.c_str());
  return std::make_unique<GtkShellApplication>(app_id, unique);
}

std::unique_ptr<UrlOpener> GtkPlatform::CreateUrlOpener() {
  return std::make_unique<GioUrlOpener>();
}

std::unique_ptr<SecretStore> GtkPlatform::CreateSecretStore(const std::string& data_dir) {
  return std::make_unique<LibsecretStore>(data_dir);
}

std::string GtkPlatform::BridgePostExpression(const std::string& name) {
  // `name` is one of our own constants, never page or user input.
  return "((channel) => channel.postMessage.bind(channel))(window.webkit.messageHandlers['" + name +
         "'])";
}

WebEngineInfo GtkPlatform::WebEngine() {
  return {"WebKitGTK", std::to_string(webkit_get_major_version()) + "." +
                           std::to_string(webkit_get_minor_version()) + "." +
                           std::to_string(webkit_get_micro_version())};
}

std::vector<std::string> GtkPlatform::DesktopLanguageNames() {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    names.emplace_back(*name);
  }
  return names;
}

}  // namespace nimbrel::platform::gtk
