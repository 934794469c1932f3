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

// Rooms with fixed ids: the six-member channel of Harbor Labs and its thread shared with a guest
// from Northwind.
inline constexpr std::string_view kProductLaunchRoomId = "7a1e0c55-9b2d-4c6e-8f10-000000000101";
inline constexpr std::string_view kPartnershipThreadId = "7a1e0c55-9b2d-4c6e-8f10-000000000102";

// People, two team workspaces and their memberships; a private agent thread for each person in
// each of their workspaces, a six-member channel, a thread shared with an outside guest and a few
// direct messages. Creates only what is missing (a room someone deleted stays deleted), so running
// it on every start changes nothing after the first time. Then asks the rooms' history hooks to
// fill in conversations.
void seed_demo(Services& services);

}  // namespace nimbrel::service::seed
