#pragma once

#include <string>
#include <string_view>

namespace nimbrel::service::idp {

// RFC 7636: 43..128 characters of [A-Za-z0-9-._~]. Also the shape of an S256 challenge.
bool is_valid_pkce_text(std::string_view text);
// True when base64url(SHA-256(verifier)) equals the challenge (S256; "plain" is not accepted).
// base64url(SHA-256(verifier)).
std::string pkce_challenge_s256(std::string_view verifier);
bool verify_pkce_s256(std::string_view verifier, std::string_view challenge);

}  // namespace nimbrel::service::idp
