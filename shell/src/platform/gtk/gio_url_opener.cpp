/*
 * Opens a URL with the desktop's default handler, asynchronously. The callback is moved to the
 * heap and passed through GIO as user data. OnLaunched takes it back and reports either nullopt on
 * success or an error message.
 */
#include "platform/gtk/gio_url_opener.h"

#include <gio/gio.h>

#include <memory>

namespace nimbrel::platform::gtk {
namespace {

using Done = std::function<void(std::optional<std::string> error)>;

void OnLaunched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back ownership, so the callback is freed right after its single call.
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*done)(std::nullopt);
    return;
  }
  // With no desktop environment GIO reports "not supported": there is simply no browser set up.
  std::string message = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)
                            ? "no application is configured to open this address"
                            : error->message;
  g_error_free(error);
  (*done)(std::move(message));
}

}  // namespace

void GioUrlOpener::Open(const std::string& url, Done done) {
  // Released only when handed to GIO, which returns it to OnLaunched.
  auto data = std::make_unique<Done>(std::move(done));
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, OnLaunched,
                                          data.release());
}

}  // namespace nimbrel::platform::gtk
