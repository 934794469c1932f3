/*
 * Shared constants: the error code strings that go into error frames, and the protocol version
 * number.
 */
#pragma once

#include <string_view>

namespace nimbrel::service::realtime {

// The codes the client's gateway understands; only "forbidden" changes its behaviour.
namespace error_code {
// Held as string_views over string literals, so they pass to send_error's string_view parameters
// without building a string.
inline constexpr std::string_view kBadRequest = "bad_request";
inline constexpr std::string_view kUnsupportedVersion = "unsupported_version";
inline constexpr std::string_view kInvalidMessage = "invalid_message";
inline constexpr std::string_view kUnauthorized = "unauthorized";
inline constexpr std::string_view kForbidden = "forbidden";
inline constexpr std::string_view kNotFound = "not_found";
inline constexpr std::string_view kInternalServerError = "internal_server_error";
inline constexpr std::string_view kUnknownStreamType = "unknown_stream_type";
inline constexpr std::string_view kUnknownStream = "unknown_stream";
inline constexpr std::string_view kInvalidCommand = "invalid_command";
}  // namespace error_code

inline constexpr int kProtocolVersion = 1;

}  // namespace nimbrel::service::realtime
