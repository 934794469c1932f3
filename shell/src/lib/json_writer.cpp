/*
 * Quotes text as a JSON string literal that can also sit inside HTML, and builds flat objects of
 * string members with it. JsonQuote copies or escapes ASCII byte by byte. It passes each longer
 * sequence through DecodeUtf8, copying valid ones unchanged and escaping the rest.
 */
#include "lib/json_writer.h"

#include <cstdint>
#include <cstdio>

namespace nimbrel {
namespace {

void AppendEscape(std::string& out, std::uint32_t code_unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(code_unit));
  out += buffer;
}

// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is malformed. Decodes into `cp`.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t min = 0;
  // Leads 0xC0 and 0xC1 are left out because they can only start overlong forms, and leads above
  // 0xF4 would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), values above U+10FFFF
  // and UTF-16 surrogate halves.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '<':
        case '>':
        case '&':
        case '\'':
          AppendEscape(out, c);
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            AppendEscape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    // Only the bad lead byte is replaced and skipped; the bytes after it are examined again, so
    // each stray continuation byte yields its own U+FFFD.
    if (length == 0) {
      AppendEscape(out, 0xFFFD);
      ++i;
    } else if (cp == 0x2028 || cp == 0x2029) {
      AppendEscape(out, cp);
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
  return out;
}

std::string JsonStringObject(const std::map<std::string, std::string>& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    // A size above 1 means a member is already written, so commas fall only between members.
    if (out.size() > 1) out += ',';
    out += JsonQuote(key);
    out += ':';
    out += JsonQuote(value);
  }
  out += '}';
  return out;
}

}  // namespace nimbrel
