/*
 * Checks ContentTypeFor against a table of keys and contents. It covers every extension, a
 * mixed-case extension, a dot in a folder name, each byte signature, and content that is too short
 * or empty. Each content string is copied into a byte vector, as the function expects.
 */
#include "lib/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

// Cases such as "true\0\x10" build their std::string from a plain literal, which stops at the NUL.
// They still match, because only the first four bytes are compared.
TEST(ContentTypeTest, ByExtensionThenSignatureThenOctetStream) {
  const struct {
    const char* key;
    std::string content;
    const char* type;
  } cases[] = {
      {"/index.html", "<!DOCTYPE html>", "text/html"},
      {"/assets/entry-abc.js", "", "text/javascript"},
      {"/assets/worker.mjs", "", "text/javascript"},
      {"/assets/katex.css", "", "text/css"},
      {"/.routes/routes.json", "{}", "application/json"},
      {"/favicon.ico", std::string("\0\0\1\0", 4), "image/vnd.microsoft.icon"},
      {"/icon.SVG", "<svg/>", "image/svg+xml"},
      {"/contacts.csv", "a,b", "text/csv"},
      {"/clip.mp4", "", "video/mp4"},
      {"/doc.rtf", "{\\rtf1", "application/rtf"},
      {"/assets/md.wasm", std::string("\0asm", 4), "application/wasm"},
      {"/assets/font.woff2", "", "font/woff2"},
      {"/assets/font.woff", "", "font/woff"},
      // The extension wins over the signature.
      {"/assets/looks-like.js", "\x89PNG\r\n\x1a\n", "text/javascript"},
      {"/assets/logo-4f5e6d", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"/assets/Inter-abc.ttf", std::string("\0\1\0\0\0\x10", 6), "application/font-sfnt"},
      {"/assets/mac-font", "true\0\x10", "application/font-sfnt"},
      {"/assets/Mono-abc.otf", "OTTO\0\x0a", "application/font-sfnt"},
      {"/assets/packed", "wOF2....", "font/woff2"},
      {"/assets/blob.bin", "random bytes", "application/octet-stream"},
      {"/assets/tiny", "\x89P", "application/octet-stream"},
      {"/assets/empty", "", "application/octet-stream"},
      {"/dir.js/file", "", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.content.begin(), c.content.end());
    EXPECT_EQ(ContentTypeFor(c.key, bytes), c.type) << c.key;
  }
}

}  // namespace
}  // namespace nimbrel
