#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::service {

// Ordered so repeated keys ("types=a&types=b") keep their order.
using QueryParams = std::multimap<std::string, std::string, std::less<>>;

// Strict percent-decoding: a malformed escape or an encoded NUL is an error (nullopt).
// `plus_is_space` applies to form and query encoding, never to path segments.
std::optional<std::string> percent_decode(std::string_view in, bool plus_is_space);
std::string percent_encode(std::string_view in);

std::optional<QueryParams> parse_query(std::string_view query);
std::optional<std::string> query_get(const QueryParams& q, std::string_view key);

struct Target {
  std::string raw_path;  // still percent-encoded
  std::string query;     // without '?'
};
// Splits an origin-form request target; absolute-form and other shapes are rejected.
std::optional<Target> split_target(std::string_view target);

// The scheme://host[:port] part of an absolute URL, lower-cased scheme and host; nullopt when the
// text is not an absolute URL with an authority.
std::optional<std::string> url_origin(std::string_view url);

// A Host header or authority: lower-cased name (IPv6 literals keep their brackets) and the port
// when one was given.
struct HostPort {
  std::string name;
  std::optional<unsigned short> port;
};
// Strict: a name of letters, digits, ".", "-" and "_", or a bracketed IPv6 literal, then an
// optional ":port" (1..65535); anything else (user info, paths, spaces, empty) is nullopt.
std::optional<HostPort> parse_host(std::string_view text);

// Appends query parameters to a URL that may already carry a query.
std::string append_query(std::string url,
                         const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace nimbrel::service
