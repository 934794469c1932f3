#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/request_context.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::workspaces {

// The signed-in user acting inside one workspace.
struct Actor {
  UserRecord user;
  Workspace workspace;
  Membership membership;
};

// 404 WORKSPACE_NOT_FOUND for an unknown id, 403 NOT_A_MEMBER when the user is not an active
// member (the text the client's gateway reconnection looks for).
Actor require_member(const UserRecord& user, WorkspaceStore& store, std::string_view workspace_id);
// As require_member, plus 403 NOT_WORKSPACE_ADMIN unless the user is an owner or admin.
Actor require_admin(const UserRecord& user, WorkspaceStore& store, std::string_view workspace_id);
// The member the request is about (invited or active); 404 MEMBER_NOT_FOUND otherwise.
Membership require_target(WorkspaceStore& store, const Actor& actor, std::string_view user_id);
// Admins may not act on owners; nobody administers their own membership through these paths.
void check_may_manage(const Actor& actor, const Membership& target, std::string_view self_text,
                      std::string_view self_code);
// The user's active workspace as an Actor; 404 NO_ACTIVE_WORKSPACE when they belong to none.
Actor require_active(const UserRecord& user, WorkspaceStore& store);

// The workspace record as the signed-in user sees it.
json::object workspace_json(const Workspace& workspace, const Membership& membership);

// A required array of strings of at most `max` items; 400 naming the field otherwise.
std::vector<std::string> require_string_array(const json::object& body, std::string_view key,
                                              std::size_t max);
// Role and visibility fields: nullopt when absent or null, 400 when not a known value.
std::optional<std::string> optional_role(const json::object& body, std::string_view key = "role");
std::optional<std::string> optional_visibility(const json::object& body);

Response success();

}  // namespace nimbrel::service::workspaces
