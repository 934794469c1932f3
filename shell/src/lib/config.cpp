/*
 * Builds the shell's main window description and its application menu from fixed values.
 * kProductName supplies both the window title and the labels of the first submenu.
 */
#include "lib/config.h"

#include <string>

namespace nimbrel::config {

// Opens at 1460×960 and can be shrunk to no less than 800×600. config_test pins every one of these
// fields.
platform::WindowSpec MainWindow() {
  platform::WindowSpec spec;
  spec.label = "main";
  spec.title = std::string(kProductName);
  spec.width = 1460;
  spec.height = 960;
  spec.min_width = 800;
  spec.min_height = 600;
  spec.resizable = true;
  spec.decorated = true;
  spec.visible = true;
  spec.maximized = false;
  spec.fullscreen = false;
  return spec;
}

platform::MenuBar ApplicationMenu() {
  using A = platform::MenuAction;
  // One separator value with an empty label is copied into each position that needs a divider.
  const platform::MenuItem separator{A::kSeparator, ""};
  // Submenu order and each submenu's action order are checked by
  // ConfigTest.MenuHasFourSubmenusInOrder, so any reordering here must be matched there.
  return {
      {std::string(kProductName),
       {{A::kAbout, "About " + std::string(kProductName)},
        separator,
        {A::kHide, "Hide " + std::string(kProductName)},
        {A::kHideOthers, "Hide Others"},
        {A::kShowAll, "Show All"},
        separator,
        {A::kQuit, "Quit " + std::string(kProductName)}}},
      {"Edit",
       {{A::kUndo, "Undo"},
        {A::kRedo, "Redo"},
        separator,
        {A::kCut, "Cut"},
        {A::kCopy, "Copy"},
        {A::kPaste, "Paste"},
        {A::kSelectAll, "Select All"}}},
      {"View", {{A::kToggleFullScreen, "Toggle Full Screen"}}},
      {"Window",
       {{A::kMinimize, "Minimize"}, {A::kMaximize, "Maximize"}, {A::kCloseWindow, "Close Window"}}},
  };
}

}  // namespace nimbrel::config
