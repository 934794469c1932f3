#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/net.h"
#include "core/services.h"
#include "modules/idp/identity.h"

namespace nimbrel::service::idp {

// The token endpoint's success body: RS256 access token for the API audience, ID token for the
// client, and the refresh token when one was granted.
json::object token_response(const Services& services, const Identity& who, std::string_view scope,
                            std::string_view audience, std::string_view nonce,
                            const std::optional<std::string>& refresh_token);

bool scope_has(std::string_view scope, std::string_view item);

}  // namespace nimbrel::service::idp
