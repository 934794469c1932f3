#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/clock.h"
#include "core/expiring_map.h"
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
  std::string connection;     // as asked for; empty for the default (e-mail)
};

struct AuthorizationCode {
  AuthorizationRequest request;
  Identity identity;
  std::string family_id;     // refresh-token family started by this code
  std::string session_hash;  // the provider session (browser) it was issued in
};

enum class CodeError { unknown, expired, reused };

// Both kinds live in memory: they last minutes, and a restart only means signing in again. Each
// kind is bounded: anyone can open the sign-in page, so beyond the capacity the oldest pending
// requests (and codes) are dropped; their pages then say the sign-in has expired.
class AuthorizationStore {
 public:
  static constexpr std::size_t kCapacity = 10'000;
  // How long a sign-in page stays usable, and how long a spent code is remembered as spent.
  static constexpr auto kRequestLifetime = std::chrono::minutes(30);
  static constexpr auto kRedeemedMemory = std::chrono::hours(1);

  AuthorizationStore(const Clock& clock, std::chrono::seconds code_ttl,
                     std::size_t capacity = kCapacity)
      : clock_(clock),
        code_ttl_(code_ttl),
        requests_(capacity),
        codes_(capacity),
        redeemed_(capacity) {}

  std::string save_request(AuthorizationRequest request);
  std::optional<AuthorizationRequest> find_request(std::string_view id);
  void drop_request(std::string_view id);

  std::string issue_code(AuthorizationRequest request, Identity identity,
                         std::string session_hash = {});
  // One use only. A second use is reported as `reused` (distinct from unknown) for a while, so
  // the token endpoint can tell replay from garbage.
  // On `reused`, *reused_family receives the refresh family the first use started, so it can be
  // revoked (RFC 6749 4.1.2).
  std::variant<AuthorizationCode, CodeError> redeem(std::string_view code,
                                                    std::string* reused_family = nullptr);

 private:
  const Clock& clock_;
  std::chrono::seconds code_ttl_;
  ExpiringMap<AuthorizationRequest> requests_;
  ExpiringMap<AuthorizationCode> codes_;
  ExpiringMap<std::string> redeemed_;  // spent code -> the family its first use started
};

}  // namespace nimbrel::service::idp
