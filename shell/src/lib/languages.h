#pragma once

#include <string>
#include <vector>

namespace nimbrel {

// The desktop's languages as web language tags, most preferred first: "de_DE.UTF-8@euro" becomes
// "de-DE", duplicates and the C/POSIX locale are dropped, and anything that is not a language tag
// is skipped. The page reads them as navigator.languages, whatever locales the system has
// generated, so "Same as device" follows the desktop's language like other desktop programs do.
std::vector<std::string> PreferredLanguageTags(const std::vector<std::string>& locale_names);

}  // namespace nimbrel
