#pragma once

#include <optional>
#include <string_view>

namespace nimbrel::service::seed {

// The PNG bytes of a demo avatar by file name ("avery.png"), or nullopt.
std::optional<std::string_view> avatar_png(std::string_view file);

}  // namespace nimbrel::service::seed
