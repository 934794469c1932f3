#include "platform/gtk/gtk_window.h"

#include <array>

namespace nimbrel::platform::gtk {
namespace {

// The window manager, the task switcher and the taskbar each pick the size they draw.
constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Sets the icon of `window` and the default of later windows (automation views) from PNG bytes.
// Undecodable bytes leave the desktop's generic icon: the window itself matters more.
void SetIcon(GtkWindow* window, const std::vector<std::uint8_t>& png) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return;
  GError* error = nullptr;
  const bool decoded = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error) &&
                       gdk_pixbuf_loader_close(loader.get(), &error);
  if (!decoded) {
    g_printerr("nimbrel: the window icon cannot be decoded: %s\n",
               error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return;
  }
  GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (full == nullptr) return;
  GList* icons = nullptr;
  for (int size : kIconSizes) {
    if (GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, size, size, GDK_INTERP_HYPER)) {
      icons = g_list_append(icons, scaled);
    }
  }
  gtk_window_set_icon_list(window, icons);
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

GtkShellWindow::GtkShellWindow(GtkApplication* app, const WindowSpec& spec, GtkWidget* content) {
  GtkWidget* window = gtk_application_window_new(app);
  window_.reset(GTK_WINDOW(g_object_ref(window)));
  gtk_window_set_title(window_.get(), spec.title.c_str());
  if (!spec.icon_png.empty()) SetIcon(window_.get(), spec.icon_png);
  // Sizes are for the page, not the window: the menu bar sits above the content. The content
  // asks for the initial size until the window is first shown, then for the minimum only.
  gtk_widget_set_size_request(content, spec.width, spec.height);
  min_width_ = spec.min_width;
  min_height_ = spec.min_height;
  g_signal_connect(window_.get(), "map-event", G_CALLBACK(OnMapped), this);
  content_ = content;
  gtk_window_set_resizable(window_.get(), spec.resizable);
  gtk_window_set_decorated(window_.get(), spec.decorated);
  gtk_container_add(GTK_CONTAINER(window_.get()), content);
  g_signal_connect(window_.get(), "window-state-event", G_CALLBACK(OnStateChanged), this);
  if (spec.maximized) gtk_window_maximize(window_.get());
  if (spec.fullscreen) gtk_window_fullscreen(window_.get());
  if (spec.visible) gtk_widget_show_all(window);
}

GtkShellWindow::~GtkShellWindow() { g_signal_handlers_disconnect_by_data(window_.get(), this); }

void GtkShellWindow::Present() { gtk_window_present(window_.get()); }
void GtkShellWindow::Minimize() { gtk_window_iconify(window_.get()); }
void GtkShellWindow::Maximize() { gtk_window_maximize(window_.get()); }
void GtkShellWindow::Unmaximize() { gtk_window_unmaximize(window_.get()); }
bool GtkShellWindow::IsMaximized() const { return gtk_window_is_maximized(window_.get()); }
void GtkShellWindow::Close() { gtk_window_close(window_.get()); }

void GtkShellWindow::StartDragging() {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (surface == nullptr) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return;
  GdkModifierType state{};
  gdouble x = 0, y = 0;
  gdk_window_get_device_position_double(gdk_get_default_root_window(), pointer, &x, &y, &state);
  // The page asks while its button is held; a drag without one would glue the window to the
  // pointer until the next click.
  int button = 0;
  if ((state & GDK_BUTTON1_MASK) != 0) {
    button = 1;
  } else if ((state & GDK_BUTTON2_MASK) != 0) {
    button = 2;
  } else if ((state & GDK_BUTTON3_MASK) != 0) {
    button = 3;
  }
  if (button == 0) return;
  gtk_window_begin_move_drag(window_.get(), button, static_cast<gint>(x), static_cast<gint>(y),
                             gtk_get_current_event_time());
}

void GtkShellWindow::ToggleFullscreen() {
  if (fullscreen_) {
    gtk_window_unfullscreen(window_.get());
  } else {
    gtk_window_fullscreen(window_.get());
  }
}

gboolean GtkShellWindow::OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  gtk_widget_set_size_request(self->content_, self->min_width_, self->min_height_);
  return FALSE;
}

gboolean GtkShellWindow::OnStateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<GtkShellWindow*>(data)->fullscreen_ =
      (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

}  // namespace nimbrel::platform::gtk
