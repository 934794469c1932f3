#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/clock.h"
#include "modules/idp/identity.h"

namespace nimbrel::service::idp {

// A validated /authorize request, kept while the sign-in page is shown, so the form only carries
// an opaque id and its parameters cannot be altered in between.
struct AuthorizationRequest {
  std::string client_id;
  std::string redirect_uri;
  std::string state;  // may be empty (then not echoed)
  std::string nonce;
  std::string scope;
  std::string audience;
  std::string code_challenge;
  std::string response_mode;  // "query" or "web_message"
  TimePoint expires_at;
};

struct AuthorizationCode {
  AuthorizationRequest request;
  Identity identity;
  TimePoint expires_at;
  std::string family_id;  // refresh-token family started by this code
};

enum class CodeError { unknown, expired, reused };

// Both kinds live in memory: they last minutes, and a restart only means signing in again.
class AuthorizationStore {
 public:
  AuthorizationStore(const Clock& clock, std::chrono::seconds code_ttl)
      : clock_(clock), code_ttl_(code_ttl) {}

  std::string save_request(AuthorizationRequest request);
  std::optional<AuthorizationRequest> find_request(std::string_view id);
  void drop_request(std::string_view id);

  std::string issue_code(AuthorizationRequest request, Identity identity);
  // One use only. A second use is reported as `reused` (distinct from unknown) for a while, so
  // the token endpoint can tell replay from garbage.
  // On `reused`, *reused_family receives the refresh family the first use started, so it can be
  // revoked (RFC 6749 4.1.2).
  std::variant<AuthorizationCode, CodeError> redeem(std::string_view code,
                                                    std::string* reused_family = nullptr);

 private:
  void purge();
  const Clock& clock_;
  std::chrono::seconds code_ttl_;
  std::unordered_map<std::string, AuthorizationRequest> requests_;
  std::unordered_map<std::string, AuthorizationCode> codes_;
  std::unordered_map<std::string, std::pair<TimePoint, std::string>>
      redeemed_;  // code -> (forget after, family)
};

}  // namespace nimbrel::service::idp
