/*
 * Declares the GTK top-level window that hosts one web view widget and passes the platform Window
 * calls on to GTK. The constructor gives the content the spec's initial size; OnMapped then lowers
 * that request to the minimum, and OnStateChanged keeps fullscreen_ current so that
 * ToggleFullscreen knows which way to switch.
 */
#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/window.h"

namespace nimbrel::platform::gtk {

// A GtkApplicationWindow around one web view widget.
class GtkShellWindow : public Window {
 public:
  GtkShellWindow(GtkApplication* app, const WindowSpec& spec, GtkWidget* content);
  ~GtkShellWindow() override;
  GtkShellWindow(const GtkShellWindow&) = delete;
  GtkShellWindow& operator=(const GtkShellWindow&) = delete;

  GtkWindow* gtk_window() const { return window_.get(); }

  void Present() override;
  void Minimize() override;
  void Maximize() override;
  void Unmaximize() override;
  bool IsMaximized() const override;
  void ToggleFullscreen() override;
  void Close() override;
  void StartDragging() override;

 private:
  static gboolean OnMapped(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnStateChanged(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

  GObjectPtr<GtkWindow> window_;
  GtkWidget* content_ = nullptr;
  int min_width_ = 0;
  int min_height_ = 0;
  bool fullscreen_ = false;
};

}  // namespace nimbrel::platform::gtk
