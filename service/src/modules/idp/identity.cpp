/*
 * Checks the shape of an address and turns an address into an Identity, preferring the stored
 * account and otherwise deriving a subject and display name from the lowercased address.
 */
#include "modules/idp/identity.h"

#include <cctype>

#include "auth/subject.h"
#include "core/user_store.h"

namespace nimbrel::service::idp {

bool is_plausible_email(std::string_view email) {
  if (email.size() < 3 || email.size() > 254) return false;
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= email.size()) return false;
  if (email.find('@', at + 1) != std::string_view::npos) return false;
  // Rejects spaces, control bytes, DEL and the listed punctuation; bytes above 0x7f are not
  // rejected.
  for (char c : email) {
    auto uc = static_cast<unsigned char>(c);
    if (uc <= 0x20 || uc == 0x7f || c == '<' || c == '>' || c == '"' || c == '\\' || c == ',') {
      return false;
    }
  }
  // The domain needs a dot that is neither its first nor its last character.
  std::string_view domain = email.substr(at + 1);
  return domain.find('.') != std::string_view::npos && domain.front() != '.' &&
         domain.back() != '.';
}

Identity identity_for_email(UserStore& users, std::string_view email) {
  Identity id;
  // An existing account's stored values are returned as they are, without lowercasing.
  if (auto user = users.find_by_email(email)) {
    id.sub = user->sub;
    id.email = user->email;
    id.name = user->name;
    id.picture = user->picture;
    return id;
  }
  // Lowercasing before deriving the subject makes differently cased spellings of one address map
  // to the same subject.
  id.email = lowercase(email);
  id.sub = subject_for_email(id.email);
  std::string_view local = std::string_view(id.email).substr(0, id.email.find('@'));
  bool upper = true;
  // Each run of '.', '_', '-' or '+' becomes one space and capitalises the next character, so
  // "first.account" gives "First Account"; a local part of separators only leaves the name empty,
  // and it falls back to the address.
  for (char c : local) {
    if (c == '.' || c == '_' || c == '-' || c == '+') {
      if (!id.name.empty() && id.name.back() != ' ') id.name.push_back(' ');
      upper = true;
      continue;
    }
    id.name.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  while (!id.name.empty() && id.name.back() == ' ') id.name.pop_back();
  if (id.name.empty()) id.name = id.email;
  return id;
}

}  // namespace nimbrel::service::idp
