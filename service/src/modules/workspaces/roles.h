#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service::workspaces {

inline constexpr std::string_view kOwner = "OWNER";
inline constexpr std::string_view kAdmin = "ADMIN";
inline constexpr std::string_view kMember = "MEMBER";
inline constexpr std::string_view kGuest = "GUEST";
inline constexpr std::string_view kExternalMember = "EXTERNAL_MEMBER";
inline constexpr std::string_view kExternalGuest = "EXTERNAL_GUEST";

inline constexpr std::string_view kPublic = "public";
inline constexpr std::string_view kScoped = "scoped";

// Membership states: invited people appear in member lists but are not members yet; deactivated
// rows are kept so that a removed person is not silently re-admitted by their e-mail domain.
inline constexpr std::string_view kActive = "ACTIVE";
inline constexpr std::string_view kInvited = "INVITED";
inline constexpr std::string_view kDeactivated = "DEACTIVATED";

inline constexpr std::string_view kTeam = "TEAM";
inline constexpr std::string_view kPersonal = "PERSONAL";

// The canonical (upper-case) role, or nullopt when the text names no workspace role. Letter case
// is ignored, as the client does.
std::optional<std::string> parse_role(std::string_view text);
// The canonical (lower-case) visibility, or nullopt.
std::optional<std::string> parse_visibility(std::string_view text);

bool is_admin_or_above(std::string_view role);
bool is_external(std::string_view role);
// Owner 4, admin 3, (external) member 2, (external) guest 1: who may act on whom.
int role_rank(std::string_view role);
// Owners and admins are always discoverable by everyone.
bool role_requires_public(std::string_view role);

}  // namespace nimbrel::service::workspaces
