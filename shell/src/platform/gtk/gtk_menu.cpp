/*
 * Turns a MenuBar description into a GMenu menu bar and registers one GSimpleAction per distinct
 * entry on the application, named after the kActions table. Each submenu is split into sections at
 * its separators. When an entry is chosen, OnActivate maps the action's name back through the same
 * table and calls the std::function whose pointer InstallMenuBar received. That pointer is stored
 * as signal data, so the function must stay alive as long as the actions can fire.
 */
#include "platform/gtk/gtk_menu.h"

#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace nimbrel::platform::gtk {
namespace {

struct ActionInfo {
  MenuAction action;
  const char* name;
  // Registered shortcut; these are safe to take from the page.
  const char* accel;
  // Shown beside the entry only: the web view handles these keys itself, and registering them
  // would hide them from the page's own shortcuts.
  const char* hint;
};

// Names must stay unique: OnActivate calls back with the first entry whose name matches.
constexpr ActionInfo kActions[] = {
    {MenuAction::kAbout, "about", nullptr, nullptr},
    {MenuAction::kHide, "hide", nullptr, nullptr},
    {MenuAction::kQuit, "quit", "<Primary>q", nullptr},
    {MenuAction::kUndo, "undo", nullptr, "<Primary>z"},
    {MenuAction::kRedo, "redo", nullptr, "<Primary><Shift>z"},
    {MenuAction::kCut, "cut", nullptr, "<Primary>x"},
    {MenuAction::kCopy, "copy", nullptr, "<Primary>c"},
    {MenuAction::kPaste, "paste", nullptr, "<Primary>v"},
    {MenuAction::kSelectAll, "select-all", nullptr, "<Primary>a"},
    {MenuAction::kToggleFullScreen, "toggle-fullscreen", "F11", nullptr},
    {MenuAction::kMinimize, "minimize", nullptr, nullptr},
    {MenuAction::kMaximize, "maximize", nullptr, nullptr},
    {MenuAction::kCloseWindow, "close-window", "<Primary>w", nullptr},
};

// Hide Others and Show All have no counterpart on X11 or Wayland desktops.
const ActionInfo* Find(MenuAction action) {
  // Returns nullptr for any action not in the table, and InstallMenuBar then drops that entry.
  for (const auto& info : kActions) {
    if (info.action == action) return &info;
  }
  return nullptr;
}

void OnActivate(GSimpleAction* action, GVariant*, gpointer data) {
  // The GAction carries only its name, so the MenuAction is recovered by matching that name
  // against the table.
  const char* name = g_action_get_name(G_ACTION(action));
  for (const auto& info : kActions) {
    if (std::string_view(info.name) == name) {
      (*static_cast<std::function<void(MenuAction)>*>(data))(info.action);
      return;
    }
  }
}

}  // namespace

void InstallMenuBar(GtkApplication* app, const MenuBar& menu,
                    std::function<void(MenuAction)>* activate) {
  GObjectPtr<GMenu> bar(g_menu_new());
  for (const auto& submenu : menu) {
    GObjectPtr<GMenu> top(g_menu_new());
    GObjectPtr<GMenu> section(g_menu_new());
    // Appends the section only when it holds items, so leading or repeated separators leave no
    // empty section, then starts a new one.
    const auto flush = [&] {
      if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
        g_menu_append_section(top.get(), nullptr, G_MENU_MODEL(section.get()));
      }
      section.reset(g_menu_new());
    };
    for (const auto& item : submenu.items) {
      if (item.action == MenuAction::kSeparator) {
        flush();
        continue;
      }
      const ActionInfo* info = Find(item.action);
      if (info == nullptr) continue;
      // An action is created once per name; a repeated entry reuses it and stays wired to the
      // first `activate` pointer.
      if (g_action_map_lookup_action(G_ACTION_MAP(app), info->name) == nullptr) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(info->name, nullptr));
        g_signal_connect(action.get(), "activate", G_CALLBACK(OnActivate), activate);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
      }
      // For example, select-all becomes "app.select-all", the application's action scope.
      const std::string detailed = std::string("app.") + info->name;
      GObjectPtr<GMenuItem> entry(g_menu_item_new(item.label.c_str(), detailed.c_str()));
      if (info->accel != nullptr) {
        const char* accels[] = {info->accel, nullptr};
        gtk_application_set_accels_for_action(app, detailed.c_str(), accels);
      } else if (info->hint != nullptr) {
        g_menu_item_set_attribute(entry.get(), "accel", "s", info->hint);
      }
      g_menu_append_item(section.get(), entry.get());
    }
    flush();
    g_menu_append_submenu(bar.get(), submenu.title.c_str(), G_MENU_MODEL(top.get()));
  }
  gtk_application_set_menubar(app, G_MENU_MODEL(bar.get()));
}

}  // namespace nimbrel::platform::gtk
