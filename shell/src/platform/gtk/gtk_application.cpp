/*
 * Runs the GTK application for the shell. Run registers with the session bus for single-instance
 * behaviour, falling back to a non-unique application when registration fails, then takes the data
 * folder lock, which may forward the command line to a running instance instead. In the primary
 * instance the local command line creates the main view and window once, while command lines
 * forwarded over D-Bus or the lock's socket present the window and go to the CommandLineSink.
 * SIGTERM and SIGINT quit the loop, and under automation SIGUSR2 crashes the content process. Run
 * keeps pointers to spec and services, so both must outlive it.
 */
#include "platform/gtk/gtk_application.h"

#include <glib-unix.h>

#include <csignal>

#include "platform/gtk/gtk_menu.h"

namespace nimbrel::platform::gtk {

// Built once here so that its address, passed to InstallMenuBar at startup, stays valid for the
// life of this object.
GtkShellApplication::GtkShellApplication(std::string app_id, bool unique)
    : app_id_(std::move(app_id)), unique_(unique) {
  menu_handler_ = [this](MenuAction action) { Activate(action); };
}

// Removes pending sources and disconnects every handler that carries this as data before the
// window and view are released, so no callback reaches a destroyed object.
GtkShellApplication::~GtkShellApplication() {
  if (socket_watch_ != 0) g_source_remove(socket_watch_);
  if (first_load_idle_ != 0) g_source_remove(first_load_idle_);
  if (window_) g_signal_handlers_disconnect_by_data(window_->gtk_window(), this);
  window_.reset();
  web_view_.reset();
  if (app_) g_signal_handlers_disconnect_by_data(app_.get(), this);
}

RunResult GtkShellApplication::Run(const AppSpec& spec, const AppServices& services,
                                   const std::vector<std::string>& argv) {
  // Only the addresses are kept; signal handlers and menu actions read them for as long as the
  // loop runs.
  spec_ = &spec;
  services_ = &services;
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (unique_ ? 0 : G_APPLICATION_NON_UNIQUE));
  app_.reset(gtk_application_new(app_id_.c_str(), flags));
  g_signal_connect(app_.get(), "startup", G_CALLBACK(OnStartup), this);
  g_signal_connect(app_.get(), "command-line", G_CALLBACK(OnCommandLine), this);

  // GApplication takes a mutable char** ending in nullptr; the strings stay owned by argv.
  std::vector<char*> c_argv;
  for (const auto& arg : argv) c_argv.push_back(const_cast<char*>(arg.c_str()));
  c_argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size());

  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &error)) {
    // A broken bus must not stop the app: the folder lock below still keeps it single.
    g_printerr("nimbrel: running without D-Bus single-instance support: %s\n", error->message);
    g_clear_error(&error);
    // The replacement object needs its handlers connected again.
    app_.reset(gtk_application_new(
        app_id_.c_str(), static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE)));
    g_signal_connect(app_.get(), "startup", G_CALLBACK(OnStartup), this);
    g_signal_connect(app_.get(), "command-line", G_CALLBACK(OnCommandLine), this);
  }
  if (g_application_get_is_remote(G_APPLICATION(app_.get()))) {
    // Another instance owns the name: this hands our command line over and returns its answer.
    return {g_application_run(G_APPLICATION(app_.get()), argc, c_argv.data()), ""};
  }

  // The lock is taken even when D-Bus already gave uniqueness; kForwarded means another instance
  // took this command line, so this process exits with 0.
  lock_ = std::make_unique<InstanceLock>(spec.data_dir, unique_);
  std::string lock_error;
  switch (lock_->Acquire(argv, lock_error)) {
    case SingleInstance::Outcome::kForwarded:
      return {0, ""};
    case SingleInstance::Outcome::kFailed:
      return {1, lock_error};
    case SingleInstance::Outcome::kPrimary:
      break;
  }
  // A negative descriptor means there is no socket to listen on; otherwise later launches arrive
  // through OnForwardSocket.
  if (lock_->listen_fd() >= 0) {
    socket_watch_ = g_unix_fd_add(lock_->listen_fd(), G_IO_IN, OnForwardSocket, this);
  }

  // A terminated instance still releases its socket and flushes the web view's storage.
  const auto quit = +[](gpointer app) -> gboolean {
    g_application_quit(G_APPLICATION(app));
    return G_SOURCE_CONTINUE;
  };
  // Both watches get the application as data and return G_SOURCE_CONTINUE, so a repeated signal
  // quits again; they are removed once the loop returns.
  const guint term_watch = g_unix_signal_add(SIGTERM, quit, app_.get());
  const guint int_watch = g_unix_signal_add(SIGINT, quit, app_.get());
  // The test-only crash trigger: a driven session ends when its page crashes, so the tests of
  // crash recovery reach the shell from outside the page. (SIGUSR1 belongs to JavaScriptCore's
  // garbage collector.)
  guint crash_watch = 0;
  if (spec.automation) {
    crash_watch = g_unix_signal_add(
        SIGUSR2,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<GtkShellApplication*>(data);
          if (self->web_view_) self->web_view_->CrashContentProcess();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  const int status = g_application_run(G_APPLICATION(app_.get()), argc, c_argv.data());
  g_source_remove(term_watch);
  g_source_remove(int_watch);
  if (crash_watch != 0) g_source_remove(crash_watch);
  // Without a view after the loop, the local command line never created the window, and this is
  // reported as an error alongside the loop's status.
  if (!web_view_) return {status, "the main window could not be created"};
  return {status, ""};
}

// Installs the stored menu_ together with the handler built in the constructor.
void GtkShellApplication::OnStartup(GApplication*, gpointer data) {
  auto* self = static_cast<GtkShellApplication*>(data);
  InstallMenuBar(self->app_.get(), self->menu_, &self->menu_handler_);
}

int GtkShellApplication::OnCommandLine(GApplication*, GApplicationCommandLine* command_line,
                                       gpointer data) {
  auto* self = static_cast<GtkShellApplication*>(data);
  // A local command line only creates the window, and only when none exists; its arguments are not
  // passed to the sink here.
  if (!g_application_command_line_get_is_remote(command_line)) {
    if (!self->window_) self->CreateMainWindow();
    return 0;
  }
  int argc = 0;
  // The GLib string array is copied into strings, then freed with g_strfreev.
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  self->AcceptForwarded(args);
  return 0;
}

gboolean GtkShellApplication::OnForwardSocket(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<GtkShellApplication*>(data);
  // When the lock yields no arguments nothing happens; the watch stays installed for the next
  // launch.
  if (auto args = self->lock_->AcceptForwarded()) self->AcceptForwarded(*args);
  return G_SOURCE_CONTINUE;
}

// Presents the window when one exists, then hands the arguments on; command_lines must be set,
// since it is used without a check.
void GtkShellApplication::AcceptForwarded(const std::vector<std::string>& args) {
  if (window_) window_->Present();
  services_->command_lines->OnForwardedCommandLine(args);
}

// The view is created first because the window embeds its widget; on_main_window runs before the
// first load begins.
void GtkShellApplication::CreateMainWindow() {
  web_view_ = std::make_unique<GtkShellWebView>(*spec_, *services_);
  window_ = std::make_unique<GtkShellWindow>(app_.get(), spec_->window, web_view_->widget());
  g_signal_connect(window_->gtk_window(), "destroy", G_CALLBACK(OnWindowDestroyed), this);
  // A page's window.close() and a WebDriver session's end both close the app's only window.
  web_view_->SetCloseHandler([this] { window_->Close(); });
  if (spec_->automation) {
    web_view_->SetAutomationViewFactory(
        [this](WebKitWebView* related) { return CreateAutomationView(related); });
  }
  if (services_->on_main_window) services_->on_main_window(window_.get(), web_view_.get());
  web_view_->LoadUri(spec_->start_uri);
  if (services_->on_first_load_started) {
    // When the loop is next idle: the window shows first, while the content process starts.
    first_load_idle_ = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<GtkShellApplication*>(data);
          // Cleared before calling out, so the destructor never removes a source that has already
          // finished.
          self->first_load_idle_ = 0;
          self->services_->on_first_load_started();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  if (spec_->open_inspector) web_view_->ShowInspector();
}

WebKitWebView* GtkShellApplication::CreateAutomationView(WebKitWebView* related) {
  // Plain views in plain windows: they share the app's context (scheme and storage) but not its
  // host channel, which answers the main view only.
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                        "is-controlled-by-automation", TRUE, nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_view_->context(),
                                        "is-controlled-by-automation", TRUE, nullptr));
  // The new window takes its size from the main window's spec and is destroyed when its view asks
  // to close.
  GtkWidget* window = gtk_application_window_new(app_.get());
  gtk_window_set_default_size(GTK_WINDOW(window), spec_->window.width, spec_->window.height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  gtk_widget_show_all(window);
  return view;
}

// Only notifies with nullptrs; window_ and web_view_ stay allocated until this object is
// destroyed.
void GtkShellApplication::OnWindowDestroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkShellApplication*>(data);
  if (self->services_->on_main_window) self->services_->on_main_window(nullptr, nullptr);
}

// Ignored until the window exists; hide and minimize both minimize, while separator, hide-others
// and show-all do nothing here.
void GtkShellApplication::Activate(MenuAction action) {
  if (!window_) return;
  switch (action) {
    case MenuAction::kAbout:
      gtk_show_about_dialog(window_->gtk_window(), "program-name", spec_->product_name.c_str(),
                            "version", spec_->version.c_str(), nullptr);
      break;
    case MenuAction::kHide:
    case MenuAction::kMinimize:
      window_->Minimize();
      break;
    case MenuAction::kQuit:
      g_application_quit(G_APPLICATION(app_.get()));
      break;
    case MenuAction::kUndo:
      web_view_->ExecuteEditCommand(EditCommand::kUndo);
      break;
    case MenuAction::kRedo:
      web_view_->ExecuteEditCommand(EditCommand::kRedo);
      break;
    case MenuAction::kCut:
      web_view_->ExecuteEditCommand(EditCommand::kCut);
      break;
    case MenuAction::kCopy:
      web_view_->ExecuteEditCommand(EditCommand::kCopy);
      break;
    case MenuAction::kPaste:
      web_view_->ExecuteEditCommand(EditCommand::kPaste);
      break;
    case MenuAction::kSelectAll:
      web_view_->ExecuteEditCommand(EditCommand::kSelectAll);
      break;
    case MenuAction::kToggleFullScreen:
      window_->ToggleFullscreen();
      break;
    case MenuAction::kMaximize:
      if (window_->IsMaximized()) {
        window_->Unmaximize();
      } else {
        window_->Maximize();
      }
      break;
    case MenuAction::kCloseWindow:
      window_->Close();
      break;
    case MenuAction::kSeparator:
    case MenuAction::kHideOthers:
    case MenuAction::kShowAll:
      break;
  }
}

}  // namespace nimbrel::platform::gtk
