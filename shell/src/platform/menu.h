#pragma once

#include <string>
#include <vector>

namespace nimbrel::platform {

// The predefined entries a menu can hold; each backend maps them to the platform's own behaviour
// and may leave out entries the platform has no notion of.
enum class MenuAction {
  kSeparator,
  kAbout,
  kHide,
  kHideOthers,
  kShowAll,
  kQuit,
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
  kToggleFullScreen,
  kMinimize,
  kMaximize,
  kCloseWindow,
};

struct MenuItem {
  MenuAction action = MenuAction::kSeparator;
  std::string label;
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

using MenuBar = std::vector<Submenu>;

}  // namespace nimbrel::platform
