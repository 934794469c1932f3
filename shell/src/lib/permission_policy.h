#pragma once

#include <string_view>

#include "platform/navigation.h"

namespace nimbrel {

using platform::PermissionKind;

// Whether the document that asks may have a permission: only a document of our own origin, and
// only for what the product uses (notifications, calls with microphone, camera and screen
// sharing). The product never asks where the user is.
bool IsPermissionGranted(PermissionKind kind, std::string_view requester_uri,
                         std::string_view app_origin);

}  // namespace nimbrel
