#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service::rooms {

inline constexpr std::size_t kMaxNameLength = 30;

// The trimmed name, or the reason it is refused (the same texts the client shows): required, at
// most 30 characters, no run of white space, only letters, digits, spaces and - _ [ ] % & $ @ ?
// ( ) { } #.
struct NameCheck {
  std::string name;
  std::optional<std::string> error;
};
NameCheck check_room_name(std::string_view text);

}  // namespace nimbrel::service::rooms
