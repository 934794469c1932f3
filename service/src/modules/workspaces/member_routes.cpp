/*
 * Member-management routes for the caller's active workspace and for a named workspace: counting,
 * searching and checking members, lowering one's own role, batch profile lookup, removal, role and
 * visibility changes, and blocking. Active-workspace routes resolve the workspace with
 * require_active; per-workspace routes go require_admin, then require_target, then
 * check_may_manage before writing. Most routes validate query and body fields before the access
 * checks, so malformed requests get 400 whatever the caller's rights. Writes touching more than
 * one row run in a Transaction committed at the end.
 */
#include <charconv>

#include "core/ids.h"
#include "core/request_context.h"
#include "modules/workspaces/access.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/routes.h"

namespace nimbrel::service::workspaces {

namespace {

// Page size when limit is absent; the search route rejects anything above kMaxPageSize.
constexpr int64_t kDefaultPageSize = 50;
constexpr int64_t kMaxPageSize = 200;
// Caps the id lists of the check and profile batch requests.
constexpr std::size_t kMaxBatchIds = 500;

// A non-negative decimal query value; 400 naming the key otherwise.
std::optional<int64_t> query_number(const RequestContext& ctx, std::string_view key) {
  auto text = ctx.query_value(key);
  if (!text) return std::nullopt;
  int64_t value = -1;
  // from_chars takes no leading '+': "+5" fails, "-1" parses but is rejected as negative, "12abc"
  // fails the end check, and a value too large for int64 returns an error code.
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < 0) {
    throw bad_request("Query \"" + std::string(key) + "\" must be a non-negative integer",
                      "VALIDATION_ERROR");
  }
  return value;
}

std::optional<bool> query_bool(const RequestContext& ctx, std::string_view key) {
  auto text = ctx.query_value(key);
  if (!text) return std::nullopt;
  // Only lower-case "true" and "false" are accepted; "True" or "1" answer 400.
  if (*text == "true") return true;
  if (*text == "false") return false;
  throw bad_request("Query \"" + std::string(key) + "\" must be \"true\" or \"false\"",
                    "VALIDATION_ERROR");
}

json::object profile_json(const Settings& settings, const UserRecord& u) {
  json::object o;
  o["id"] = u.id;
  o["name"] = u.name;
  o["email"] = u.email;
  // Pictures are stored as paths and sent as full addresses under the public URL.
  o["picture"] = settings.absolute_url(u.picture);
  o["handle"] = u.handle;
  o["location_str"] = u.location_str ? json::value(*u.location_str) : json::value();
  return o;
}

// Shared by the settings and role requests: who may give whom which role.
void change_membership(Services& services, WorkspaceStore& store, const Actor& actor,
                       const Membership& target, std::optional<std::string> role,
                       std::optional<std::string> visibility) {
  // The self check comes first, so callers changing their own row get CANNOT_CHANGE_OWN_ROLE.
  check_may_manage(actor, target, "You cannot change your own role", "CANNOT_CHANGE_OWN_ROLE");
  std::string new_role = role.value_or(target.role);
  // Only an owner may make someone an owner; a target already an owner keeps the role without this
  // check. An admin promoting a member to owner gets CANNOT_GRANT_OWNER.
  if (new_role == kOwner && target.role != kOwner && actor.membership.role != kOwner) {
    throw forbidden("Only owners can make someone an owner", "CANNOT_GRANT_OWNER");
  }
  std::string new_visibility = visibility.value_or(target.visibility);
  if (role_requires_public(new_role)) new_visibility = kPublic;
  Transaction tx(services.db);
  store.set_role_and_visibility(actor.workspace.id, target.user_id, new_role, new_visibility);
  // For an invited person the pending invitation's role is updated too, so the invitation and the
  // row keep the same role.
  if (target.status == kInvited) {
    if (auto person = services.users.find_by_id(target.user_id)) {
      store.update_pending_invitation_role(actor.workspace.id, person->email, new_role);
    }
  }
  tx.commit();
}

Response member_answer(Services& services, WorkspaceStore& store, const Actor& actor,
                       std::string_view user_id) {
  json::object body;
  body["success"] = true;
  auto person = services.users.find_by_id(user_id);
  auto membership = store.membership(actor.workspace.id, user_id);
  // If the person or row cannot be found, the answer still reports success but has no "member"
  // field.
  if (person && membership)
    body["member"] = MemberView{*person, *membership}.to_json(services.settings);
  return json_ok(body);
}

}  // namespace

void register_member_routes(Router& router, Services& services,
                            std::shared_ptr<WorkspaceStore> store) {
  router.get("/api/users/active_workspace/members/count", [store](RequestContext& ctx) {
    Actor actor = require_active(ctx.require_user(), *store);
    return json_ok(json::object{{"count", store->count_active_members(actor.workspace.id)}});
  });

  router.get("/api/users/active_workspace/members", [store, &services](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    std::string q = ctx.query_value("q").value_or("");
    int64_t limit = query_number(ctx, "limit").value_or(kDefaultPageSize);
    int64_t offset = query_number(ctx, "offset").value_or(0);
    bool show_scoped = query_bool(ctx, "show_scoped").value_or(false);
    // A limit of 0 or 201 answers 400; offset has no upper bound.
    if (limit < 1 || limit > kMaxPageSize) {
      throw bad_request("Query \"limit\" must be between 1 and 200", "VALIDATION_ERROR");
    }
    // Text over 256 bytes is refused before the workspace is resolved.
    if (q.size() > 256) throw bad_request("Search text is too long", "VALIDATION_ERROR");
    Actor actor = require_active(user, *store);
    // Scoped members are hidden from everyone but the people who administer the workspace.
    bool include_scoped = show_scoped && is_admin_or_above(actor.membership.role);
    MemberPage page =
        store->search_members(actor.workspace.id, user.id, q, limit, offset, include_scoped);
    json::array members;
    for (const auto& m : page.members) members.push_back(m.to_json(services.settings));
    json::object body;
    body["members"] = std::move(members);
    // next_offset is null when there is no further page.
    body["next_offset"] = page.next_offset ? json::value(*page.next_offset) : json::value();
    return json_ok(body);
  });

  router.post("/api/users/active_workspace/members/check", [store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    auto ids = require_string_array(in, "user_ids", kMaxBatchIds);
    Actor actor = require_active(user, *store);
    json::object map;
    for (const auto& id : ids) {
      // Ids that are not UUIDs report is_member false without a lookup; a repeated id writes the
      // same key again.
      auto m = is_uuid(id) ? store->membership(actor.workspace.id, id) : std::nullopt;
      bool member = m && m->active();
      // Non-members get an empty role string, not null.
      map[id] = json::object{{"is_member", member}, {"role", member ? m->role : std::string()}};
    }
    return json_ok(json::object{{"ids", std::move(map)}});
  });

  // Only ever lowers one's own role: raising it would bypass every rule above.
  router.post(
      "/api/users/active_workspace/members/me/role", [&services, store](RequestContext& ctx) {
        UserRecord user = ctx.require_user();
        json::object in = ctx.json_object();
        auto role = optional_role(in);
        if (!role) throw bad_request("Field \"role\" is required", "VALIDATION_ERROR");
        Actor actor = require_active(user, *store);
        const std::string& current = actor.membership.role;
        // The caller may not raise their rank or cross between external and internal roles in
        // either direction, even to a lower rank.
        if (role_rank(*role) > role_rank(current) || is_external(*role) != is_external(current)) {
          throw forbidden("You cannot raise your own role", "ROLE_ESCALATION");
        }
        // The owner count is read inside the same transaction as the role change.
        Transaction tx(services.db);
        // A sole owner may not step down: with one active owner, asking for admin answers 409
        // LAST_OWNER.
        if (current == kOwner && *role != kOwner &&
            store->count_active_owners(actor.workspace.id) <= 1) {
          throw HttpError(http::status::conflict, "LAST_OWNER",
                          "You are the only owner of this workspace");
        }
        // Visibility is kept unless the new role requires public.
        std::string visibility =
            role_requires_public(*role) ? std::string(kPublic) : actor.membership.visibility;
        store->set_role_and_visibility(actor.workspace.id, user.id, *role, visibility);
        tx.commit();
        return json_ok(json::object{{"role", *role}});
      });

  router.post("/api/users/info/batch", [&services, store](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    auto ids = require_string_array(in, "ids", kMaxBatchIds);
    json::object users;
    for (const auto& id : ids) {
      // Malformed ids, repeats and users who share no workspace with the caller are left out of
      // the answer rather than causing an error.
      if (!is_uuid(id) || users.contains(id) || !store->shares_workspace(user.id, id)) continue;
      if (auto person = services.users.find_by_id(id))
        users[id] = profile_json(services.settings, *person);
    }
    return json_ok(json::object{{"users", std::move(users)}});
  });

  router.del("/api/users/workspaces/{workspace_id}/members/{user_id}", [&services, store](
                                                                           RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
    Membership target = require_target(*store, actor, ctx.param("user_id"));
    // Admins cannot remove themselves through this route or remove an owner unless they are an
    // owner.
    check_may_manage(actor, target, "Use leave to leave a workspace", "CANNOT_REMOVE_SELF");
    Transaction tx(services.db);
    // The row is deactivated rather than deleted, and the person's pending invitations are revoked
    // as well.
    store->set_status(actor.workspace.id, target.user_id, kDeactivated);
    if (auto person = services.users.find_by_id(target.user_id)) {
      store->revoke_pending_invitations(actor.workspace.id, person->email);
    }
    tx.commit();
    return success();
  });

  router.patch("/api/users/workspaces/{workspace_id}/members/{user_id}/settings",
               [&services, store](RequestContext& ctx) {
                 UserRecord user = ctx.require_user();
                 json::object in = ctx.json_object();
                 auto role = optional_role(in);
                 auto visibility = optional_visibility(in);
                 // At least one of the two fields must be present; either may be given alone.
                 if (!role && !visibility) {
                   throw bad_request("Send role or visibility", "VALIDATION_ERROR");
                 }
                 Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
                 Membership target = require_target(*store, actor, ctx.param("user_id"));
                 change_membership(services, *store, actor, target, role, visibility);
                 return member_answer(services, *store, actor, target.user_id);
               });

  router.patch("/api/users/workspaces/{workspace_id}/members/{user_id}/role",
               [&services, store](RequestContext& ctx) {
                 UserRecord user = ctx.require_user();
                 json::object in = ctx.json_object();
                 auto role = optional_role(in);
                 if (!role) throw bad_request("Field \"role\" is required", "VALIDATION_ERROR");
                 Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
                 Membership target = require_target(*store, actor, ctx.param("user_id"));
                 // The role route passes no visibility, so it stays as it was unless the new role
                 // forces public.
                 change_membership(services, *store, actor, target, role, std::nullopt);
                 return member_answer(services, *store, actor, target.user_id);
               });

  // Both paths are sent without the version segment; the router answers either form.
  for (bool block : {true, false}) {
    std::string path = std::string("/api/users/workspaces/{workspace_id}/members/{user_id}/") +
                       (block ? "block" : "unblock");
    router.post(path, [store, block](RequestContext& ctx) {
      UserRecord user = ctx.require_user();
      Actor actor = require_admin(user, *store, ctx.param("workspace_id"));
      Membership target = require_target(*store, actor, ctx.param("user_id"));
      check_may_manage(actor, target, "You cannot block yourself", "CANNOT_BLOCK_SELF");
      // The owner rule applies only to blocking; unblocking an owner is allowed once
      // check_may_manage passes.
      if (block && target.role == kOwner) {
        throw forbidden("Owners cannot be blocked", "CANNOT_BLOCK_OWNER");
      }
      store->set_blocked(actor.workspace.id, target.user_id, block);
      return success();
    });
  }
}

}  // namespace nimbrel::service::workspaces
