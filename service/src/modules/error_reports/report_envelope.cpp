/*
 * Parses an error-report envelope into JSON: a header line, then items each made of a header line
 * and a payload. A Reader walks the bytes by lines or by exact byte counts, header_object and
 * item_length validate each header, and item_json stores each payload as JSON, UTF-8 text or
 * base64url, whichever fits first. Every malformed input throws EnvelopeError with a readable
 * text, and size, item count and JSON depth are all bounded.
 */
#include "modules/error_reports/report_envelope.h"

#include <optional>

#include "auth/base64url.h"

namespace nimbrel::service::error_reports {

namespace {

// Reports are shallow; the bound keeps a hostile payload from exhausting the parser's stack.
constexpr std::size_t kMaxJsonDepth = 64;

std::optional<json::value> try_parse_json(std::string_view text) {
  json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  json::error_code ec;
  json::value v = json::parse(text, ec, {}, options);
  if (ec) return std::nullopt;
  return v;
}

// Checks strict UTF-8 by decoding each sequence from its lead byte; a stray continuation byte or a
// lead byte of a longer form fails at once.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input fails here.
    if (extra > s.size() - i - 1) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the count of continuation bytes: e.g. C0 80 decodes to 0, below 0x80, and
    // fails as overlong.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool at_end() const { return pos_ >= bytes_.size(); }

  // Up to the next newline (consumed, not returned) or the end.
  std::string_view line() {
    std::size_t nl = bytes_.find('\n', pos_);
    std::size_t end = nl == std::string_view::npos ? bytes_.size() : nl;
    std::string_view out = bytes_.substr(pos_, end - pos_);
    // Without a newline the position jumps to the end, so at_end() holds after the last line.
    pos_ = nl == std::string_view::npos ? bytes_.size() : nl + 1;
    return out;
  }

  std::optional<std::string_view> take(std::size_t n) {
    // Compared against the bytes left, so a length past the end fails instead of reading past it.
    if (n > bytes_.size() - pos_) return std::nullopt;
    std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  // After a payload of known length: a newline or the end, nothing else.
  bool end_of_payload() {
    if (at_end()) return true;
    if (bytes_[pos_] != '\n') return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// An empty line counts as a missing header, so a blank line between items is refused.
json::object header_object(std::string_view line, const std::string& what) {
  if (line.empty()) throw EnvelopeError(what + " is missing");
  auto v = try_parse_json(line);
  if (!v) throw EnvelopeError(what + " is not valid JSON");
  if (!v->is_object()) throw EnvelopeError(what + " must be a JSON object");
  return std::move(v->as_object());
}

std::optional<std::size_t> item_length(const json::object& header, const std::string& what) {
  const json::value* length = header.if_contains("length");
  if (!length || length->is_null()) return std::nullopt;
  // Either integer kind is accepted; a negative, fractional or non-number length takes the else
  // branch, and a too-large one falls to the throw below.
  if (length->is_uint64()) {
    auto n = length->as_uint64();
    if (n <= kMaxEnvelopeBytes) return static_cast<std::size_t>(n);
  } else if (length->is_int64() && length->as_int64() >= 0) {
    auto n = static_cast<std::uint64_t>(length->as_int64());
    if (n <= kMaxEnvelopeBytes) return static_cast<std::size_t>(n);
  } else {
    throw EnvelopeError(what + ": \"length\" must be a non-negative integer");
  }
  throw EnvelopeError(what + ": \"length\" is larger than the envelope");
}

json::object item_json(json::object header, std::string_view payload) {
  json::object item;
  // An empty payload is stored as null; otherwise JSON is preferred, then text, and base64url
  // keeps bytes that are neither.
  if (payload.empty()) {
    item["payload"] = nullptr;
  } else if (auto v = try_parse_json(payload)) {
    item["payload"] = std::move(*v);
  } else if (is_utf8(payload)) {
    item["text"] = payload;
  } else {
    item["base64url"] = base64url_encode(payload);
  }
  item["header"] = std::move(header);
  return item;
}

}  // namespace

json::object parse_envelope(std::string_view bytes) {
  if (bytes.size() > kMaxEnvelopeBytes) throw EnvelopeError("The envelope is too large");
  Reader reader(bytes);
  json::object envelope;
  envelope["header"] = header_object(reader.line(), "The envelope header");
  json::array items;
  while (!reader.at_end()) {
    const std::string what = "Item " + std::to_string(items.size() + 1) + " header";
    std::string_view line = reader.line();
    // A closing newline after the last payload ends the envelope.
    if (line.empty() && reader.at_end()) break;
    // Checked before parsing the next header, so the limit counts items actually present.
    if (items.size() == kMaxEnvelopeItems) {
      throw EnvelopeError("An envelope holds at most " + std::to_string(kMaxEnvelopeItems) +
                          " items");
    }
    json::object header = header_object(line, what);
    const json::value* type = header.if_contains("type");
    if (!type || !type->is_string() || type->as_string().empty()) {
      throw EnvelopeError(what + " needs a \"type\" text");
    }
    std::string_view payload;
    // With a length the payload is exactly that many bytes, followed by a newline or the end; a
    // header with length 99 before the 2-byte payload {} fails as larger than the envelope.
    if (auto length = item_length(header, what)) {
      auto taken = reader.take(*length);
      if (!taken) throw EnvelopeError(what + ": \"length\" is larger than the envelope");
      if (!reader.end_of_payload()) {
        throw EnvelopeError(what + ": the payload is longer than its \"length\"");
      }
      payload = *taken;
    } else {
      // Without a length the payload runs to the next newline, so it cannot contain one.
      payload = reader.line();
    }
    items.push_back(item_json(std::move(header), payload));
  }
  envelope["items"] = std::move(items);
  return envelope;
}

}  // namespace nimbrel::service::error_reports
