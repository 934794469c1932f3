/*
 * Validates a proposed room name. It trims spaces, tabs and line breaks from both ends, then runs
 * its checks in a fixed order: empty, too long, two blank characters in a row, a character outside
 * the allowed set. It reports the first check that fails, together with the trimmed name.
 */
#include "modules/rooms/room_names.h"

namespace nimbrel::service::rooms {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives code points. For
  // example, "é" is two bytes but counts once toward kMaxNameLength.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool is_allowed(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (is_space(c)) return true;
  static constexpr std::string_view kSpecial = "-_[]%&$@?(){}#";
  return kSpecial.find(c) != std::string_view::npos;
}

}  // namespace

NameCheck check_room_name(std::string_view text) {
  // Line breaks count as white space around the name, as in the client's trim.
  auto outer = [](char c) { return is_space(c) || c == '\n' || c == '\r'; };
  while (!text.empty() && outer(text.front())) text.remove_prefix(1);
  while (!text.empty() && outer(text.back())) text.remove_suffix(1);
  NameCheck out;
  out.name = std::string(text);
  if (text.empty()) {
    out.error = "Name is required";
  } else if (code_points(text) > kMaxNameLength) {
    out.error = "Name must be less than " + std::to_string(kMaxNameLength) + " characters";
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only space and tab count as blank here. A line break inside the name is left to the
      // character check, which rejects it.
      if (i > 0 && is_space(text[i]) && is_space(text[i - 1])) {
        out.error = "Name cannot contain consecutive spaces";
        return out;
      }
    }
    for (char c : text) {
      if (!is_allowed(c)) {
        out.error =
            "Name contains invalid characters. Only letters, numbers, spaces, and special "
            "characters (- _ [ ] % & $ @ ? ( ) { } #) are allowed";
        break;
      }
    }
  }
  return out;
}

}  // namespace nimbrel::service::rooms
