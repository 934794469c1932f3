#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/menu.h"

namespace nimbrel::platform::gtk {

// Installs `menu` as the application's menu bar, with one application action per entry that
// calls `activate`. Entries without meaning on Linux desktops are left out.
void InstallMenuBar(GtkApplication* app, const MenuBar& menu,
                    std::function<void(MenuAction)>* activate);

}  // namespace nimbrel::platform::gtk
