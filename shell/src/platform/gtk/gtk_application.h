#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/gtk_window.h"
#include "platform/posix/instance_lock.h"

namespace nimbrel::platform::gtk {

// GtkApplication-based application. With a session bus, GApplication's own uniqueness forwards a
// second launch's command line over D-Bus; the data-folder lock backs it up when there is no bus
// and keeps two processes off one folder in every case.
class GtkShellApplication : public Application {
 public:
  GtkShellApplication(std::string app_id, bool unique);
  ~GtkShellApplication() override;

  void SetMenu(MenuBar menu) override { menu_ = std::move(menu); }
  RunResult Run(const AppSpec& spec, const AppServices& services,
                const std::vector<std::string>& argv) override;

 private:
  static void OnStartup(GApplication* app, gpointer self);
  static int OnCommandLine(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
  static gboolean OnForwardSocket(gint fd, GIOCondition condition, gpointer self);
  static void OnWindowDestroyed(GtkWidget* widget, gpointer self);

  void CreateMainWindow();
  WebKitWebView* CreateAutomationView(WebKitWebView* related);
  void AcceptForwarded(const std::vector<std::string>& args);
  void Activate(MenuAction action);

  std::string app_id_;
  bool unique_;
  MenuBar menu_;
  const AppSpec* spec_ = nullptr;
  const AppServices* services_ = nullptr;
  GObjectPtr<GtkApplication> app_;
  std::unique_ptr<InstanceLock> lock_;
  guint socket_watch_ = 0;
  guint first_load_idle_ = 0;
  std::unique_ptr<GtkShellWebView> web_view_;
  std::unique_ptr<GtkShellWindow> window_;
  std::function<void(MenuAction)> menu_handler_;
};

}  // namespace nimbrel::platform::gtk
