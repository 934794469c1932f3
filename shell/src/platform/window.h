#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel::platform {

// How a top-level window is created. Sizes are logical pixels of the content area.
struct WindowSpec {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool decorated = true;
  bool visible = true;
  bool maximized = false;
  bool fullscreen = false;
  // The window's and the taskbar's icon as PNG bytes; the platform's default when empty.
  std::vector<std::uint8_t> icon_png;
};

// A native top-level window hosting one web view.
class Window {
 public:
  virtual ~Window() = default;
  virtual void Present() = 0;
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  virtual bool IsMaximized() const = 0;
  virtual void ToggleFullscreen() = 0;
  virtual void Close() = 0;
  // Moves the window with the pointer while the pressed mouse button stays down; does nothing
  // when no button is held.
  virtual void StartDragging() = 0;
};

}  // namespace nimbrel::platform
