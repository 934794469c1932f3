/*
 * Picks a media type for a served asset from a fixed extension table. The extension is taken from
 * the last path segment and compared without regard to case. When that finds nothing, the leading
 * bytes of the content are compared with a short signature list, and anything left over is
 * "application/octet-stream". IsTextType then tells which of these types are text.
 */
#include "lib/content_type.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace nimbrel {
namespace {

// Matches are exact after lowercasing, so "woff" and "woff2" cannot shadow each other and their
// order does not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kByExtension{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
    {"csv", "text/csv"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"wasm", "application/wasm"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
}};

struct Signature {
  std::string_view magic;
  std::string_view type;
};

// Entries are tried in order as prefixes. The explicit lengths keep bytes such as the NULs in the
// second entry from cutting a string_view short.
const std::array<Signature, 5> kBySignature{{
    {std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
    {std::string_view("\x00\x01\x00\x00", 4), "application/font-sfnt"},
    {"true", "application/font-sfnt"},
    {"OTTO", "application/font-sfnt"},
    {"wOF2", "font/woff2"},
}};

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string_view ContentTypeFor(std::string_view key, std::span<const std::uint8_t> content) {
  // Only the last segment is searched for a dot, so "/dir.js/file" has no extension and falls
  // through to the signature check.
  const auto slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
    const std::string extension = Lowercase(name.substr(dot + 1));
    for (const auto& [ext, type] : kByExtension) {
      if (ext == extension) return type;
    }
  }
  // Content shorter than a signature cannot match it. A two-byte start of the PNG signature
  // therefore ends as octet-stream.
  const std::string_view head(reinterpret_cast<const char*>(content.data()), content.size());
  for (const auto& signature : kBySignature) {
    if (head.starts_with(signature.magic)) return signature.type;
  }
  return "application/octet-stream";
}

bool IsTextType(std::string_view content_type) {
  return content_type.starts_with("text/") || content_type == "application/json" ||
         content_type == "image/svg+xml";
}

}  // namespace nimbrel
