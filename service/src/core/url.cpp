/*
 * Parses and builds URL pieces: percent escapes, query strings, request targets, origins, Host
 * values, and query parameters appended to an existing URL. The parsers return nullopt on
 * malformed input instead of throwing. url_origin lower-cases the whole origin and parse_host
 * lower-cases the host name.
 */
#include "core/url.h"

#include <algorithm>
#include <cctype>

namespace nimbrel::service {

namespace {

// Returns the value of one hex digit in either case, or -1 for any other character.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view in, bool plus_is_space) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // A '%' needs two characters after it, so a trailing "%" or "%4" fails the whole decode, as
      // does a non-hex digit.
      if (i + 2 >= in.size()) return std::nullopt;
      int hi = hex_value(in[i + 1]);
      int lo = hex_value(in[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      char decoded = static_cast<char>(hi * 16 + lo);
      // A decoded NUL is refused, so "%00" anywhere makes the input invalid.
      if (decoded == '\0') return std::nullopt;
      out.push_back(decoded);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string percent_encode(std::string_view in) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(in.size() * 3);
  for (unsigned char c : in) {
    // Letters, digits and "-_.~" are kept. Every other byte becomes %XX in upper-case hex, so a
    // space gives "%20" and the two UTF-8 bytes of "é" give "%C3%A9".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<QueryParams> parse_query(std::string_view query) {
  QueryParams out;
  while (!query.empty()) {
    // Pairs split on '&', and empty pairs are skipped. A pair with no '=' gets an empty value, so
    // "a=1&&b" yields a = "1" and b = "". One bad escape fails the whole query. Example:
    // "q=a+b%21" gives q = "a b!".
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    auto key = percent_decode(pair.substr(0, eq), true);
    auto value = percent_decode(
        eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    out.emplace(std::move(*key), std::move(*value));
  }
  return out;
}

std::optional<std::string> query_get(const QueryParams& q, std::string_view key) {
  auto it = q.find(key);
  if (it == q.end()) return std::nullopt;
  return it->second;
}

std::optional<Target> split_target(std::string_view target) {
  // Only targets starting with '/' are accepted. The fragment is cut off first, then the path ends
  // at the first '?'. Example: "/a/b?x=1#top" gives raw_path "/a/b" and query "x=1", both still
  // escaped.
  if (target.empty() || target.front() != '/') return std::nullopt;
  auto hash = target.find('#');
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  auto q = target.find('?');
  Target t;
  t.raw_path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) t.query = std::string(target.substr(q + 1));
  return t;
}

std::optional<std::string> url_origin(std::string_view url) {
  auto colon = url.find("://");
  // The scheme must be non-empty and made of letters, digits, '+', '-' or '.'.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string scheme(url.substr(0, colon));
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  std::string_view rest = url.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  for (char c : authority) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '\\') return std::nullopt;
  }
  std::string origin = scheme + "://" + std::string(authority);
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

std::optional<HostPort> parse_host(std::string_view text) {
  HostPort out;
  std::string_view port_text;
  // A bracketed name keeps its brackets, so "[::1]:8080" gives name "[::1]" and port 8080. "[]",
  // non-hex characters inside, and anything after ']' other than ":port" are refused.
  if (text.starts_with('[')) {
    auto close = text.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    for (char c : text.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
    }
    out.name = std::string(text.substr(0, close + 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
      if (port_text.empty()) return std::nullopt;
    }
  } else {
    // Otherwise the name ends at the first colon and must be 1 to 253 letters, digits, '.', '-' or
    // '_'. A colon with nothing after it is refused.
    auto colon = text.find(':');
    std::string_view name = text.substr(0, colon);
    if (colon != std::string_view::npos) {
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return std::nullopt;
    }
    if (name.empty() || name.size() > 253) return std::nullopt;
    for (char c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
        return std::nullopt;
      }
    }
    out.name = std::string(name);
  }
  if (!port_text.empty()) {
    // Allowing at most five digits keeps the accumulated value small before the 1 to 65535 check,
    // so "0" and "70000" are both refused.
    if (port_text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    out.port = static_cast<unsigned short>(value);
  }
  std::transform(out.name.begin(), out.name.end(), out.name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string append_query(std::string url,
                         const std::vector<std::pair<std::string, std::string>>& params) {
  auto hash = url.find('#');
  std::string fragment;
  if (hash != std::string::npos) {
    fragment = url.substr(hash);
    url.resize(hash);
  }
  char sep = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [k, v] : params) {
    url.push_back(sep);
    url += percent_encode(k);
    url.push_back('=');
    url += percent_encode(v);
    sep = '&';
  }
  return url + fragment;
}

}  // namespace nimbrel::service
