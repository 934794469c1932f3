/*
 * Turns client-supplied role and visibility text into the canonical constants declared in roles.h,
 * ignoring letter case, and answers the permission questions asked of a stored role. Text that
 * names nothing known yields nullopt when parsed, or rank 0.
 */
#include "modules/workspaces/roles.h"

#include <array>
#include <cctype>

namespace nimbrel::service::workspaces {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> parse_role(std::string_view text) {
  static constexpr std::array kRoles = {kOwner, kAdmin,          kMember,
                                        kGuest, kExternalMember, kExternalGuest};
  std::string u = upper(text);
  for (auto role : kRoles) {
    if (u == role) return std::string(role);
  }
  return std::nullopt;
}

std::optional<std::string> parse_visibility(std::string_view text) {
  std::string u = upper(text);
  if (u == "PUBLIC") return std::string(kPublic);
  if (u == "SCOPED") return std::string(kScoped);
  return std::nullopt;
}

bool is_admin_or_above(std::string_view role) { return role == kOwner || role == kAdmin; }

bool is_external(std::string_view role) {
  return role == kExternalMember || role == kExternalGuest;
}

// Comparison is exact, so callers pass a parsed role. Any other text, a lower-case "owner"
// included, ranks 0, below every guest. For example, "OWNER" gives 4 and "EXTERNAL_GUEST" gives 1.
int role_rank(std::string_view role) {
  if (role == kOwner) return 4;
  if (role == kAdmin) return 3;
  if (role == kMember || role == kExternalMember) return 2;
  if (role == kGuest || role == kExternalGuest) return 1;
  return 0;
}

bool role_requires_public(std::string_view role) { return is_admin_or_above(role); }

}  // namespace nimbrel::service::workspaces
