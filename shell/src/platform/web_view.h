#pragma once

#include <string>

namespace nimbrel::platform {

enum class EditCommand { kUndo, kRedo, kCut, kCopy, kPaste, kSelectAll };

// The embedded browser engine view inside a window.
class WebView {
 public:
  virtual ~WebView() = default;
  virtual void LoadUri(const std::string& uri) = 0;
  virtual std::string Uri() const = 0;
  // Acts on the page's current selection or focused editable element.
  virtual void ExecuteEditCommand(EditCommand command) = 0;
  // Runs a script in the page's main world, without waiting for it.
  virtual void RunScript(const std::string& script) = 0;
};

}  // namespace nimbrel::platform
