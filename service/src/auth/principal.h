#pragma once

#include <string>

#include "core/net.h"

namespace nimbrel::service {

// Who a verified bearer token speaks for, as the identity provider's claims describe them.
struct Principal {
  std::string sub;
  std::string email;
  std::string name;
  std::string picture;
  json::object claims;
};

}  // namespace nimbrel::service
