#pragma once

#include <string_view>

namespace nimbrel::service {
struct Services;
}

namespace nimbrel::service::seed {

// Fixed ids, so the data set can be recognised on a later start (and by tests).
inline constexpr std::string_view kHarborLabsId = "5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e01";
inline constexpr std::string_view kNorthwindId = "5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e02";
// The person the identity provider's social connections sign in.
inline constexpr std::string_view kSocialSignInEmail = "avery@example.test";

// People, two team workspaces and their memberships. Creates only what is missing, so running it
// on every start changes nothing after the first time.
void seed_demo(Services& services);

}  // namespace nimbrel::service::seed
