/*
 * Maps a request target to an entry in a table of Brotli-compressed assets and decompresses that
 * entry. RequestPath cuts off the query and fragment and percent-decodes the rest. ResolveAsset
 * tries the exact path, then the path with .html, then the folder's index.html, and otherwise
 * falls back to the entry page, so unknown paths still resolve to it.
 */
#include "lib/asset_lookup.h"

#include <brotli/decode.h>

#include <string>

namespace nimbrel {
namespace {

// Returns -1 for any non-hex character, so a malformed escape is kept literally.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string RequestPath(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  std::string path;
  path.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    // Needs two characters after '%': for "/a%41" (size 5), 2 + 2 < 5 holds and the result is
    // "/aA". A shorter or non-hex escape is copied as is.
    if (target[i] == '%' && i + 2 < target.size()) {
      const int high = HexValue(target[i + 1]);
      const int low = HexValue(target[i + 2]);
      if (high >= 0 && low >= 0) {
        // Decoded bytes are not examined again, so "%2F" becomes '/' in the path.
        path += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    path += target[i];
  }
  return path;
}

const AssetEntry* ResolveAsset(const AssetTable& table, std::string_view target) {
  const std::string path = RequestPath(target);
  if (path.empty() || path == "/") return table.Find(kEntryPage);
  if (const auto* entry = table.Find(path)) return entry;
  if (const auto* entry = table.Find(path + ".html")) return entry;
  // Drops one trailing slash so that "/docs/" and "/docs" both try "/docs/index.html".
  const std::string_view base = std::string_view(path).ends_with('/')
                                    ? std::string_view(path).substr(0, path.size() - 1)
                                    : std::string_view(path);
  if (const auto* entry = table.Find(std::string(base) + "/index.html")) return entry;
  return table.Find(kEntryPage);
}

std::optional<std::vector<std::uint8_t>> DecodeAsset(const AssetTable& table,
                                                     const AssetEntry& entry) {
  const auto compressed = table.DataOf(entry);
  // One spare byte: an empty asset still gets a valid buffer, and a stream that decodes to more
  // than the recorded length is caught instead of silently truncated.
  std::vector<std::uint8_t> raw(std::size_t{entry.raw_length} + 1);
  std::size_t size = raw.size();
  // A successful decode alone is not enough: size must equal raw_length, so a shorter output also
  // yields nullopt.
  if (BrotliDecoderDecompress(compressed.size(), compressed.data(), &size, raw.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != entry.raw_length) {
    return std::nullopt;
  }
  // Trims the spare byte away.
  raw.resize(size);
  return raw;
}

}  // namespace nimbrel
