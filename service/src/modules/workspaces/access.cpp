/*
 * Guards and helpers shared by the workspace routes: each resolves the caller or target into
 * records or throws an HttpError whose status and code clients read. require_admin and
 * require_active both go through require_member, so each Actor they return holds a workspace found
 * by id and an active membership. require_target and check_may_manage then narrow which member
 * that Actor may act on, and the body helpers turn malformed fields into 400s with stable codes.
 */
#include "modules/workspaces/access.h"

#include "core/ids.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::workspaces {

Actor require_member(const UserRecord& user, WorkspaceStore& store, std::string_view workspace_id) {
  // A malformed id answers the same 404 as an unknown one and never reaches the store.
  auto workspace = is_uuid(workspace_id) ? store.find_workspace(workspace_id) : std::nullopt;
  if (!workspace) throw not_found("Workspace not found", "WORKSPACE_NOT_FOUND");
  auto membership = store.membership(workspace_id, user.id);
  // A row that exists but is not active, such as an invited one, counts as not a member.
  if (!membership || !membership->active()) {
    throw forbidden("Not a member of this workspace", "NOT_A_MEMBER");
  }
  return Actor{user, std::move(*workspace), std::move(*membership)};
}

Actor require_admin(const UserRecord& user, WorkspaceStore& store, std::string_view workspace_id) {
  Actor actor = require_member(user, store, workspace_id);
  // The role is checked after membership, so a non-member sees NOT_A_MEMBER rather than the admin
  // error.
  if (!is_admin_or_above(actor.membership.role)) {
    throw forbidden("Only workspace owners and admins can do this", "NOT_WORKSPACE_ADMIN");
  }
  return actor;
}

Membership require_target(WorkspaceStore& store, const Actor& actor, std::string_view user_id) {
  auto m = is_uuid(user_id) ? store.membership(actor.workspace.id, user_id) : std::nullopt;
  // Only active and invited rows can be targeted; a deactivated member answers 404 here.
  if (!m || (m->status != kActive && m->status != kInvited)) {
    throw not_found("Member not found in this workspace", "MEMBER_NOT_FOUND");
  }
  return *m;
}

void check_may_manage(const Actor& actor, const Membership& target, std::string_view self_text,
                      std::string_view self_code) {
  // The self check runs first, so callers acting on their own row get the route's own message and
  // code. An admin targeting an owner gets CANNOT_MANAGE_OWNER; an owner targeting another owner
  // passes.
  if (target.user_id == actor.user.id) {
    throw forbidden(std::string(self_text), std::string(self_code));
  }
  if (target.role == kOwner && actor.membership.role != kOwner) {
    throw forbidden("Admins cannot manage workspace owners", "CANNOT_MANAGE_OWNER");
  }
}

Actor require_active(const UserRecord& user, WorkspaceStore& store) {
  auto id = store.active_workspace(user.id);
  if (!id) throw not_found("You do not belong to any workspace", "NO_ACTIVE_WORKSPACE");
  return require_member(user, store, *id);
}

json::object workspace_json(const Workspace& workspace, const Membership& membership) {
  json::object o;
  o["id"] = workspace.id;
  o["name"] = workspace.name;
  o["type"] = workspace.type;
  o["role"] = membership.role;
  o["is_blocked"] = membership.is_blocked;
  // A workspace without a subdomain sends JSON null.
  o["subdomain"] = workspace.subdomain ? json::value(*workspace.subdomain) : json::value();
  o["created_at"] = workspace.created_at;
  return o;
}

std::vector<std::string> require_string_array(const json::object& body, std::string_view key,
                                              std::size_t max) {
  const std::string field(key);
  auto* v = body.if_contains(key);
  if (!v) throw bad_request("Field \"" + field + "\" is required", "VALIDATION_ERROR");
  if (!v->is_array()) {
    throw bad_request("Field \"" + field + "\" must be an array of strings", "VALIDATION_ERROR");
  }
  const auto& items = v->as_array();
  // The size is checked before any item, so 501 entries with max 500 answer TOO_MANY_ITEMS even if
  // some entries are not strings.
  if (items.size() > max) {
    throw bad_request("Field \"" + field + "\" holds more than " + std::to_string(max) + " items",
                      "TOO_MANY_ITEMS");
  }
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    // A single non-string entry rejects the whole field; nothing partial is returned.
    if (!item.is_string()) {
      throw bad_request("Field \"" + field + "\" must be an array of strings", "VALIDATION_ERROR");
    }
    out.emplace_back(item.as_string());
  }
  return out;
}

std::optional<std::string> optional_role(const json::object& body, std::string_view key) {
  auto text = optional_string(body, key);
  if (!text) return std::nullopt;
  auto role = parse_role(*text);
  // Present but unrecognised text is a 400, unlike an absent field, which gives nullopt.
  if (!role) throw bad_request("Unknown workspace role", "INVALID_ROLE");
  return role;
}

std::optional<std::string> optional_visibility(const json::object& body) {
  auto text = optional_string(body, "visibility");
  if (!text) return std::nullopt;
  auto visibility = parse_visibility(*text);
  if (!visibility) {
    throw bad_request("Visibility must be \"public\" or \"scoped\"", "INVALID_VISIBILITY");
  }
  return visibility;
}

Response success() { return json_ok(json::object{{"success", true}}); }

}  // namespace nimbrel::service::workspaces
