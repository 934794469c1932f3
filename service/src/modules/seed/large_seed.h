#pragma once

#include <string_view>

namespace nimbrel::service {
struct Services;
}

namespace nimbrel::service::seed {

// The benchmark data set: one person with 2,000 rooms and 200,000 messages in one team workspace.
inline constexpr std::string_view kLargeWorkspaceId = "5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5eb0";
inline constexpr std::string_view kLargeUserEmail = "bulk@example.test";
inline constexpr int kLargeRoomCount = 2000;
inline constexpr int kLargeMessagesPerRoom = 100;

// Deterministic: the same ids, names, times and texts on every machine. Written in one
// transaction; skipped when the workspace already exists.
void seed_large(Services& services);

}  // namespace nimbrel::service::seed
