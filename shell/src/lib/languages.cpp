/*
 * Turns locale names into web language tags, deduplicated and kept in their given order. TagOf
 * normalises one name, and PreferredLanguageTags drops empty and repeated results.
 */
#include "lib/languages.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nimbrel {
namespace {

bool IsAlpha(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool IsAlnum(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// language[_territory][.codeset][@modifier] → "language-territory", or empty when the name is not
// a language (C, POSIX, or anything malformed).
std::string TagOf(std::string_view name) {
  // Codeset and modifier are cut first: "de_DE.UTF-8@euro" becomes "de_DE".
  name = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = name.substr(0, name.find('_'));
  // A language must be 2 or 3 letters, which rejects "C" and "POSIX".
  if (language.size() < 2 || language.size() > 3 || !IsAlpha(language)) return {};
  std::string tag;
  for (char c : language) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Without a '_' the language is the whole name, so "EN" gives "en".
  if (language.size() == name.size()) return tag;
  const std::string_view region = name.substr(language.size() + 1);
  // The part after '_' must be 2 to 8 letters or digits; "de_" leaves it empty and drops the whole
  // name.
  if (region.size() < 2 || region.size() > 8 || !IsAlnum(region)) return {};
  tag += '-';
  for (char c : region) tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tag;
}

}  // namespace

std::vector<std::string> PreferredLanguageTags(const std::vector<std::string>& locale_names) {
  std::vector<std::string> tags;
  for (const auto& name : locale_names) {
    std::string tag = TagOf(name);
    // The linear search keeps the first occurrence, so "de_DE.UTF-8" after "de_DE" adds nothing.
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(std::move(tag));
    }
  }
  return tags;
}

}  // namespace nimbrel
