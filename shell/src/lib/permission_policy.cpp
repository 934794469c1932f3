#include "lib/permission_policy.h"

#include "lib/url_policy.h"

namespace nimbrel {

bool IsPermissionGranted(PermissionKind kind, std::string_view requester_uri,
                         std::string_view app_origin) {
  if (!IsSameOrigin(requester_uri, app_origin)) return false;
  switch (kind) {
    case PermissionKind::kNotifications:
    case PermissionKind::kMicrophone:
    case PermissionKind::kCamera:
    case PermissionKind::kDisplayCapture:
    case PermissionKind::kDeviceInfo:
      return true;
    case PermissionKind::kGeolocation:
    case PermissionKind::kOther:
      return false;
  }
  return false;
}

}  // namespace nimbrel
