#pragma once

#include <string_view>

#include "platform/navigation.h"

namespace nimbrel {

using platform::PermissionKind;

// Whether a page may have a permission: only our own origin's page, and only for what the product
// uses (notifications, calls with microphone, camera and screen sharing). The product never asks
// where the user is.
bool IsPermissionGranted(PermissionKind kind, std::string_view page_uri,
                         std::string_view app_origin);

}  // namespace nimbrel
