/*
 * Generates storage keys from getrandom and recognises their text form. IsValidStorageKey accepts
 * exactly the shape NewStorageKey produces: glib base64 of kStorageKeyBytes bytes.
 */
#include "lib/key_material.h"

#include <glib.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace nimbrel {

std::optional<std::string> NewStorageKey() {
  std::array<std::uint8_t, kStorageKeyBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked, so each pass continues at filled; EINTR
    // retries, and any other error gives up.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
  std::string key(encoded);
  g_free(encoded);
  // The raw bytes are wiped once encoded; the returned string still holds the key.
  bytes.fill(0);
  return key;
}

bool IsValidStorageKey(std::string_view text) {
  // 32 bytes are 44 characters ending in one '='. g_base64_decode skips junk, so check the
  // alphabet first and the round trip after.
  if (text.size() != 44 || text[43] != '=') return false;
  for (std::size_t i = 0; i < 43; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    if (!ok) return false;
  }
  const std::string copy(text);
  gsize length = 0;
  guchar* decoded = g_base64_decode(copy.c_str(), &length);
  // The decoded length must be 32. The round trip then rejects text whose 43rd character has its
  // unused low bits set, which decodes fine but encodes back differently.
  bool valid = length == kStorageKeyBytes;
  if (valid) {
    gchar* again = g_base64_encode(decoded, length);
    valid = copy == again;
    g_free(again);
  }
  g_free(decoded);
  return valid;
}

}  // namespace nimbrel
