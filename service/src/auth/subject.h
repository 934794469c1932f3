#pragma once

#include <string>
#include <string_view>

namespace nimbrel::service {

// The identity provider's stable subject for an e-mail address: the same person always gets the
// same subject, so signing in again (or after a restart) reaches the same account.
std::string subject_for_email(std::string_view email);

}  // namespace nimbrel::service
