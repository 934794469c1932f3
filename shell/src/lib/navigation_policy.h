#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/url_policy.h"
#include "platform/navigation.h"

namespace nimbrel {

using platform::NavigationRequest;
using platform::NavigationVerdict;

// Keeps the main frame on our own origin and the identity provider's, and frames on our own
// origin, the HTML sandbox's and inline content; a pressed link to the rest of the web goes to
// the system browser.
class NavigationPolicy {
 public:
  NavigationPolicy(std::string_view app_origin, std::optional<Origin> identity_provider,
                   std::string_view sandbox_origin = {});

  NavigationVerdict Decide(const NavigationRequest& request) const;

 private:
  bool IsAllowedTopLevel(const std::optional<Origin>& origin) const;

  std::optional<Origin> app_;
  std::optional<Origin> identity_provider_;
  // Agent-made HTML pages run in frames of this origin; it never holds the main frame.
  std::optional<Origin> sandbox_;
};

// The identity provider's origin from the `auth0Domain` setting: a full origin such as
// "http://127.0.0.1:3000", or a bare host (then https). Anything with a path, query, userinfo or
// another scheme is rejected.
std::optional<Origin> IdentityProviderOrigin(std::string_view auth0_domain);

}  // namespace nimbrel
