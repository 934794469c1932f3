#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/database.h"
#include "core/net.h"
#include "core/user_store.h"

namespace nimbrel::service::workspaces {

struct Workspace {
  std::string id;
  std::string name;
  std::string type;  // kTeam or kPersonal
  std::optional<std::string> subdomain;
  bool auto_admission_enabled = false;
  std::optional<std::string> auto_admission_domain;
  std::string created_at;
};

struct Membership {
  std::string workspace_id;
  std::string user_id;
  std::string role;
  std::string visibility;
  std::string status;  // kActive, kInvited or kDeactivated
  bool is_blocked = false;

  bool active() const;
};

// A row of the member list: the person and their membership.
struct MemberView {
  UserRecord user;
  Membership membership;
  json::object to_json(const Settings& settings) const;
};

struct MemberPage {
  std::vector<MemberView> members;
  std::optional<int64_t> next_offset;
};

struct Invitation {
  std::string id;
  std::string workspace_id;
  std::string email;
  std::string role;
  std::string created_at;
  TimePoint expires_at;
  std::optional<std::string> accepted_at;
  std::optional<std::string> accepted_by;

  // The pending-invitation form the join screen lists (no token: it is only ever handed to the
  // person who created the invitation).
  json::object to_json() const;
};

struct NewInvitation {
  Invitation invitation;
  std::string token;  // only available right after creation; the table keeps its hash
};

// Workspaces, memberships, invitations and each user's active workspace. Owns the tables
// "workspaces", "workspace_members", "workspace_invitations" and "active_workspaces". Other
// modules may read them; workspace membership questions should go through is_member/can_post.
class WorkspaceStore {
 public:
  WorkspaceStore(Database& db, Clock& clock);

  // Creates the workspace with its owner. Callers group multi-row changes in a Transaction.
  Workspace create_workspace(std::string_view name, std::string_view type,
                             std::string_view owner_id, std::optional<std::string> id = {});
  std::optional<Workspace> find_workspace(std::string_view id);
  void rename(std::string_view workspace_id, std::string_view name);
  void set_domain_settings(std::string_view workspace_id,
                           const std::optional<std::string>& subdomain, bool auto_admission,
                           const std::optional<std::string>& domain);

  std::optional<Membership> membership(std::string_view workspace_id, std::string_view user_id);
  // Inserts the row or overwrites role, visibility and status of an existing one (keeps the
  // blocked flag).
  void put_member(std::string_view workspace_id, std::string_view user_id, std::string_view role,
                  std::string_view visibility, std::string_view status);
  void set_role_and_visibility(std::string_view workspace_id, std::string_view user_id,
                               std::string_view role, std::string_view visibility);
  void set_status(std::string_view workspace_id, std::string_view user_id, std::string_view status);
  void set_blocked(std::string_view workspace_id, std::string_view user_id, bool blocked);
  int64_t count_active_owners(std::string_view workspace_id);
  int64_t count_active_members(std::string_view workspace_id);

  // The user's active memberships with their workspaces, in the order they joined.
  std::vector<std::pair<Workspace, Membership>> workspaces_of(std::string_view user_id);
  bool has_any_membership(std::string_view user_id);
  std::optional<std::string> personal_workspace_of(std::string_view user_id);

  // Visibility rules: scoped members are listed only when `include_scoped` (or it is the viewer).
  MemberPage search_members(std::string_view workspace_id, std::string_view viewer_id,
                            std::string_view q, int64_t limit, int64_t offset, bool include_scoped);

  // The stored active workspace when the user is still an active member there, else the first
  // workspace they belong to (which is then stored); nullopt when they belong to none.
  std::optional<std::string> active_workspace(std::string_view user_id);
  void set_active_workspace(std::string_view user_id, std::string_view workspace_id);

  NewInvitation create_invitation(std::string_view workspace_id, std::string_view email,
                                  std::string_view role, std::string_view invited_by,
                                  std::chrono::seconds ttl);
  std::optional<Invitation> find_invitation_by_token(std::string_view token);
  void mark_invitation_accepted(std::string_view invitation_id, std::string_view user_id);
  // Unaccepted, unexpired invitations addressed to this e-mail.
  std::vector<Invitation> pending_invitations_for(std::string_view email);
  // Makes every unaccepted invitation of this e-mail to the workspace unusable.
  void revoke_pending_invitations(std::string_view workspace_id, std::string_view email);
  void update_pending_invitation_role(std::string_view workspace_id, std::string_view email,
                                      std::string_view role);

  // Joins the user to every team workspace whose auto-admission domain is their e-mail domain,
  // unless they have a row there already (an invited, removed or present member keeps theirs).
  // Returns how many workspaces were joined.
  int admit_by_domain(const UserRecord& user);

  // Whether `viewer` (an active member somewhere) shares a workspace with `other`, present or past,
  // so that names in old conversations still resolve.
  bool shares_workspace(std::string_view viewer, std::string_view other);

  bool is_member(std::string_view user_id, std::string_view workspace_id);
  bool can_post(std::string_view user_id, std::string_view workspace_id);

 private:
  Database& db_;
  Clock& clock_;
};

// Lower-cased domain part of an e-mail address ("" when there is none).
std::string email_domain(std::string_view email);
// Letters, digits, '-' labels separated by dots, at least one dot, at most 253 characters.
bool is_valid_domain(std::string_view domain);

}  // namespace nimbrel::service::workspaces
