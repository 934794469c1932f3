#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nimbrel {

// A JSON string literal that is also inert inside HTML and older JavaScript parsers: '<', '>',
// '&', U+2028 and U+2029 are escaped, and invalid UTF-8 becomes U+FFFD.
std::string JsonQuote(std::string_view text);

// A JSON object of string members, keys in sorted order.
std::string JsonStringObject(const std::map<std::string, std::string>& members);

}  // namespace nimbrel
