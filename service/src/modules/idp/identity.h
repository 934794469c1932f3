#pragma once

#include <string>
#include <string_view>

namespace nimbrel::service {
class UserStore;
}

namespace nimbrel::service::idp {

// The person a sign-in speaks for, as the identity provider describes them in its tokens.
struct Identity {
  std::string sub;
  std::string email;
  std::string name;
  std::string picture;
};

// Whoever this e-mail belongs to: the existing account's subject, name and picture, or a new
// stable subject with a name made from the address ("ann.lee@x" -> "Ann Lee").
Identity identity_for_email(UserStore& users, std::string_view email);
bool is_plausible_email(std::string_view email);

}  // namespace nimbrel::service::idp
