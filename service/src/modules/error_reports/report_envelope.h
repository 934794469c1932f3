#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/net.h"

namespace nimbrel::service::error_reports {

inline constexpr std::size_t kMaxEnvelopeBytes = 1024 * 1024;
inline constexpr std::size_t kMaxEnvelopeItems = 100;

// Why an envelope was refused, in words a client developer can act on.
class EnvelopeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses an error-report envelope: a JSON header line, then items of a JSON header line and a
// payload. An item header with "length" is followed by exactly that many bytes, otherwise by the
// rest of the line. The answer is
//   {"header": {...}, "items": [{"header": {...}, "payload": <JSON> | "text": "..." |
//                                "base64url": "..."}]}
// with each payload kept as JSON when it is JSON, as text when it is other UTF-8, and encoded
// otherwise (binary attachments). Throws EnvelopeError for anything malformed.
json::object parse_envelope(std::string_view bytes);

}  // namespace nimbrel::service::error_reports
