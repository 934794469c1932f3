// Checks a built tree against the encoding's rules: what the client's decoder relies on, checked
// natively (unit tests and the fuzz target) so a fault shows up under the sanitizers first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel::markdown {

// Empty when the words and strings form a valid tree for an input of `inputUtf16` code units;
// otherwise what is wrong and at which word.
std::string CheckTree(std::span<const uint32_t> words, std::string_view strings,
                      uint32_t inputUtf16);

// UTF-16 code units of well-formed UTF-8.
uint32_t Utf16Length(std::string_view utf8);

}  // namespace nimbrel::markdown
