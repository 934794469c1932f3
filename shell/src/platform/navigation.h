#pragma once

#include <string>

namespace nimbrel::platform {

// What the web view is about to do. WebKitGTK does not say which frame a navigation action is
// for, so main-frame limits are enforced again when the main frame's response arrives.
struct NavigationRequest {
  enum class Stage {
    kAction,             // a navigation of some frame is about to start
    kNewWindow,          // window.open or target=_blank
    kMainFrameResponse,  // the main frame is about to show this document
  };
  Stage stage = Stage::kAction;
  std::string target;
  bool link_or_form = false;  // a link press or form submission, rather than script or load
  bool user_gesture = false;
  bool redirect = false;
};

enum class NavigationVerdict {
  kAllow,
  kRefuse,
  kOpenExternally,  // refuse in the view and hand the target to the system's handler
  kLoadInView,      // refuse this one and load the target ourselves (redirects to our scheme)
};

enum class PermissionKind {
  kNotifications,
  kMicrophone,
  kCamera,
  kDisplayCapture,
  kDeviceInfo,  // device names for the call settings' pickers
  kGeolocation,
  kOther,  // pointer lock, clipboard reads, media keys, storage access, plug-in installs
};

}  // namespace nimbrel::platform
