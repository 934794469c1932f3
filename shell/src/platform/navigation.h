#pragma once

#include <string>

namespace nimbrel::platform {

// What the web view is about to do. WebKitGTK does not say which frame a navigation action is
// for, so the rules of each kind of frame are enforced again when its response arrives.
struct NavigationRequest {
  enum class Stage {
    kAction,             // a navigation of some frame is about to start
    kNewWindow,          // window.open or target=_blank
    kMainFrameResponse,  // the main frame is about to show this document
    kSubframeResponse,   // a frame inside the page is about to show this document
  };
  enum class Trigger {
    kOther,  // a script, a reload, a frame's own load, a redirect
    kLinkClick,
    kFormSubmission,
  };
  Stage stage = Stage::kAction;
  std::string target;
  Trigger trigger = Trigger::kOther;
  bool user_gesture = false;
  bool redirect = false;
  // The main frame has started loading a document that has not replaced the page yet. A redirect
  // seen meanwhile is taken to be its own: frames are not reported as loading, and the action
  // itself does not name its frame.
  bool main_frame_loading = false;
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
