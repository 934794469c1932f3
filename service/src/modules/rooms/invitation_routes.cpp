/*
 * Adds people to a room in batches, cancels room invitations, and joins invitees to their rooms
 * once they accept a workspace invitation. The batch route checks the request and the actor's
 * rights, then runs add_one on each entry. It catches HttpError per entry so that every entry
 * reports its own outcome. add_one resolves the person: an active workspace member joins at once,
 * and anyone else goes through invite_to_room, which writes a workspace invitation and a linked
 * room invitation in one transaction. The acceptance hook later turns those room invitations into
 * memberships, and cancelling may remove a workspace invitation made only for this room.
 */
#include <algorithm>

#include "core/ids.h"
#include "core/request_context.h"
#include "modules/idp/identity.h"
#include "modules/rooms/access.h"
#include "modules/rooms/room_invites.h"
#include "modules/rooms/routes.h"
#include "modules/workspaces/invite.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::rooms {

namespace {

namespace ws = workspaces;

// The largest number of entries one batch request may carry.
constexpr std::size_t kMaxBatchEntries = 100;

enum class AddOutcome { added, invited, already_member, already_invited };

// Produces the "status" string in each successful batch result.
std::string_view outcome_name(AddOutcome o) {
  switch (o) {
    case AddOutcome::added:
      return "added";
    case AddOutcome::invited:
      return "invited";
    case AddOutcome::already_member:
      return "already_member";
    case AddOutcome::already_invited:
      return "already_invited";
  }
  return "added";
}

// The workspace role someone invited through a room gets: what was asked, at most the inviter's
// own rank and never owner (owners are made in the workspace's settings); an external inviter's
// guests are external too.
std::string capped_workspace_role(std::string_view asked, std::string_view inviter) {
  // The cap is the inviter's rank but never above admin, so an owner inviting through a room can
  // grant admin at most.
  int cap = std::min(ws::role_rank(inviter), ws::role_rank(ws::kAdmin));
  int rank = std::min(ws::role_rank(asked), cap);
  // External comes from either side: an internal inviter who asks for an external role gets one,
  // and an external inviter's invitee is external whatever role was asked.
  bool external = ws::is_external(asked) || ws::is_external(inviter);
  // The capped rank is folded into three tiers, admin, member or guest, and the member and guest
  // tiers take their external form when needed.
  if (rank >= 3) return std::string(ws::kAdmin);
  if (rank == 2) return std::string(external ? ws::kExternalMember : ws::kMember);
  return std::string(external ? ws::kExternalGuest : ws::kGuest);
}

struct BatchContext {
  Services& services;
  RoomDirectory& rooms;
  const RoomActor& actor;
  // Its role caps the workspace roles invitees get and decides who may reinvite deactivated
  // people.
  const ws::Membership& inviter;  // the actor's workspace membership
};

struct EntryResult {
  std::string email;
  AddOutcome outcome = AddOutcome::added;
  // Invitation details (workspace role, join path, token) are merged into the entry's result.
  json::object extra;
};

// Who an entry names: a user id, "pending:" and an address, or an address alone.
struct Person {
  std::string email;
  // Empty for an address with no account; such an address still resolves, and the person is
  // invited.
  std::optional<UserRecord> user;
};

Person resolve(Services& services, const json::object& entry) {
  // The id is checked in order: pending-prefixed, then UUID, then any other non-empty id is
  // refused, and only then is the e-mail alone used. When both an id and an e-mail are given, they
  // must name the same lower-cased address.
  std::string id = optional_string(entry, "id").value_or("");
  std::optional<std::string> email;
  if (auto given = optional_string(entry, "email"); given && !given->empty()) {
    email = lowercase(*given);
  }
  Person p;
  if (id.starts_with(kPendingPrefix)) {
    std::string address = lowercase(id.substr(kPendingPrefix.size()));
    if (email && *email != address) {
      throw bad_request("The id and the e-mail address name different people", "ID_MISMATCH");
    }
    p.email = address;
    p.user = services.users.find_by_email(address);
  } else if (is_uuid(id)) {
    p.user = services.users.find_by_id(id);
    if (!p.user) throw not_found("No such person", "USER_NOT_FOUND");
    p.email = lowercase(p.user->email);
    if (email && *email != p.email) {
      throw bad_request("The id and the e-mail address name different people", "ID_MISMATCH");
    }
  } else if (!id.empty()) {
    throw bad_request("Unknown id \"" + id + "\"", "INVALID_ID");
  } else {
    if (!email) throw bad_request("Give an id or an e-mail address", "VALIDATION_ERROR");
    p.email = *email;
    p.user = services.users.find_by_email(p.email);
  }
  // This applies to every branch, including an address read from an existing account.
  if (!idp::is_plausible_email(p.email)) {
    throw bad_request("Invalid e-mail address", "INVALID_EMAIL");
  }
  if (p.user && p.user->deleted()) {
    throw bad_request("This account has been deleted", "ACCOUNT_DELETED");
  }
  return p;
}

EntryResult add_one(const BatchContext& c, const json::value& value) {
  EntryResult result;
  if (!value.is_object()) throw bad_request("Each member must be an object", "VALIDATION_ERROR");
  const json::object& entry = value.as_object();
  Person person = resolve(c.services, entry);
  result.email = person.email;

  auto role_text = optional_string(entry, "role");
  // The room role defaults to member; check_role_on_add decides whether the actor's own room role
  // may grant the asked one.
  auto role = role_text ? parse_room_role(*role_text) : std::string(kRoomMember);
  if (!role) throw bad_request("Role must be ADMIN, MEMBER or GUEST", "INVALID_ROLE");
  enforce(check_role_on_add(c.actor.member.role, *role));

  const Room& room = c.actor.room;
  RoomStore& store = c.rooms.store();
  ws::WorkspaceStore& workspaces = c.rooms.workspaces();
  std::optional<ws::Membership> membership;
  if (person.user) {
    // An existing room member stops processing before any workspace lookup or role check on the
    // workspace side.
    if (store.member(room.id, person.user->id)) {
      result.outcome = AddOutcome::already_member;
      return result;
    }
    membership = workspaces.membership(room.workspace_id, person.user->id);
    // Only active workspace members join directly; people who are inactive or have no membership
    // take the invitation path below.
    if (membership && membership->active()) {
      c.rooms.add_member(room, person.user->id, *role, c.actor.user.id);
      // A pending invitation of theirs is settled by joining.
      if (auto pending = store.pending_invitation(room.id, person.email)) {
        store.close_invitation(pending->id, kInvitationAccepted);
      }
      return result;
    }
  }
  // This check comes before the deactivation rule, so asking again for someone already invited
  // reports already_invited whoever is asking.
  if (store.pending_invitation(room.id, person.email)) {
    result.outcome = AddOutcome::already_invited;
    return result;
  }
  if (membership && membership->status == ws::kDeactivated &&
      !ws::is_admin_or_above(c.inviter.role)) {
    throw forbidden(
        "This person was removed from the workspace; only its admins can invite them "
        "again",
        "REMOVED_FROM_WORKSPACE");
  }
  // The workspace role defaults to guest; invite_to_room caps it further.
  std::string asked(ws::kGuest);
  if (auto text = optional_string(entry, "workspace_role")) {
    auto parsed = ws::parse_role(*text);
    if (!parsed) throw bad_request("Unknown workspace role", "INVALID_WORKSPACE_ROLE");
    asked = *parsed;
  }
  std::optional<std::string> visibility;
  if (auto text = optional_string(entry, "visibility")) {
    visibility = ws::parse_visibility(*text);
    if (!visibility) {
      throw bad_request("Visibility must be \"public\" or \"scoped\"", "INVALID_VISIBILITY");
    }
  }

  json::object link = invite_to_room(c.services, c.rooms, room, c.inviter, person.email, *role,
                                     asked, visibility);
  result.outcome = AddOutcome::invited;
  // These fields are copied from the workspace invitation's JSON, which carries the capped role.
  result.extra["workspace_role"] = link["role"];
  result.extra["join_path"] = link["join_path"];
  result.extra["token"] = link["token"];
  return result;
}

// Joins the person to every room of the workspace they were invited to, and answers the room
// the accepted invitation itself came from.
std::optional<std::string> join_invited_rooms(RoomDirectory& rooms, std::string_view invitation_id,
                                              std::string_view workspace_id,
                                              std::string_view user_id) {
  // An unknown user joins nothing and gets no room to open.
  auto user = rooms.services().users.find_by_id(user_id);
  if (!user) return std::nullopt;
  RoomStore& store = rooms.store();
  // Every pending room invitation for the user's address in this workspace is accepted, not just
  // the ones tied to this invitation. Invitations to rooms that no longer exist are skipped and
  // stay pending.
  for (const auto& inv : store.pending_invitations_in_workspace(workspace_id, user->email)) {
    auto room = rooms.find(inv.room_id);
    if (!room) continue;
    // Someone who is already a member keeps their current role, but their invitation is still
    // closed.
    if (!store.member(room->id, user->id)) {
      rooms.add_member(*room, user->id, inv.role, inv.invited_by);
    }
    store.close_invitation(inv.id, kInvitationAccepted);
  }
  // The result is the first room linked to this workspace invitation that the user now belongs to,
  // or nullopt if there is none.
  for (const auto& inv : store.invitations_by_workspace_invitation(invitation_id)) {
    if (auto room = rooms.find(inv.room_id); room && store.member(room->id, user->id)) {
      return room->id;
    }
  }
  return std::nullopt;
}

// The address to name an entry by in its result, whatever else is wrong with it.
std::string entry_email(const json::value& value) {
  // An empty result becomes a JSON null "email" in the failure entry.
  if (!value.is_object()) return {};
  const auto& entry = value.as_object();
  if (auto* address = entry.if_contains("email"); address && address->is_string()) {
    return lowercase(std::string(address->as_string()));
  }
  if (auto* id = entry.if_contains("id"); id && id->is_string()) {
    std::string text(id->as_string());
    // A UUID id gives nothing here, since this path does no user lookup.
    if (text.starts_with(kPendingPrefix)) return lowercase(text.substr(kPendingPrefix.size()));
  }
  return {};
}

}  // namespace

json::object invite_to_room(Services& services, RoomDirectory& rooms, const Room& room,
                            const ws::Membership& inviter, std::string_view email,
                            std::string_view room_role, std::string_view asked_workspace_role,
                            const std::optional<std::string>& visibility) {
  // The workspace invitation and the room invitation commit together at tx.commit().
  Transaction tx(services.db);
  ws::InviteOutcome invited = ws::invite_person(
      services, rooms.workspaces(),
      ws::InviteRequest{room.workspace_id, std::string(email),
                        capped_workspace_role(asked_workspace_role, inviter.role), visibility,
                        inviter.user_id, false});
  // The room invitation records the workspace invitation's id, which the cancel route uses to find
  // it.
  rooms.store().create_invitation(room.id, email, invited.person.id, room_role, inviter.user_id,
                                  invited.created.invitation.id, true);
  tx.commit();
  return invited.to_json();
}

void register_invitation_routes(Router& router, Services& services, RoomDirectory& rooms) {
  // The hook's result tells the acceptance flow which room to open.
  services.invitation_accepted.push_back([&rooms](std::string_view invitation_id,
                                                  std::string_view workspace_id,
                                                  std::string_view user_id) {
    return join_invited_rooms(rooms, invitation_id, workspace_id, user_id);
  });

  // {"members": [{"id", "email", "role", "workspace_role"?, "visibility"?}, ...]}: members of
  // the workspace join at once; anyone else is invited to the workspace and the room. Each entry
  // succeeds or fails on its own.
  router.post("/api/channels/{room_id}/members/batch", [&services, &rooms](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    json::object in = ctx.json_object();
    auto* list = in.if_contains("members");
    if (!list || !list->is_array()) {
      throw bad_request("Field \"members\" must be an array", "VALIDATION_ERROR");
    }
    // The request must carry 1 to kMaxBatchEntries (100) entries; an empty list or 101 entries is
    // refused before any lookup.
    if (list->as_array().empty() || list->as_array().size() > kMaxBatchEntries) {
      throw bad_request("Send between 1 and 100 members", "VALIDATION_ERROR");
    }
    RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
    // This check follows require_room_member, so someone outside the room gets that error even for
    // a direct message.
    if (actor.room.is_dm()) {
      throw forbidden("People cannot be added to a direct message", "DIRECT_MESSAGE_MEMBERS");
    }
    auto inviter = rooms.workspaces().membership(actor.room.workspace_id, user.id);
    // Permission depends on both the actor's room role and their workspace role.
    enforce(check_add_people(actor.member.role, inviter->role));

    BatchContext c{services, rooms, actor, *inviter};
    int added = 0;
    int invited = 0;
    int errors = 0;
    json::array results;
    for (const auto& value : list->as_array()) {
      try {
        EntryResult r = add_one(c, value);
        // already_member and already_invited count as neither added nor invited, but they are
        // still reported as successes.
        added += r.outcome == AddOutcome::added;
        invited += r.outcome == AddOutcome::invited;
        json::object o{{"email", r.email},
                       {"success", true},
                       {"error", nullptr},
                       {"status", outcome_name(r.outcome)}};
        for (auto& [k, v] : r.extra) o[k] = v;
        results.push_back(std::move(o));
      } catch (const HttpError& e) {
        ++errors;
        std::string shown = entry_email(value);
        results.push_back(
            json::object{{"email", shown.empty() ? json::value() : json::value(shown)},
                         {"success", false},
                         {"error", e.what()},
                         {"code", e.code()}});
      }
    }
    // The request itself succeeded whatever its entries did: a false "success" would make the
    // client take the whole batch as refused and drop the per-entry results it shows.
    json::object body;
    body["success"] = true;
    body["added_count"] = added;
    body["invited_count"] = invited;
    body["error_count"] = errors;
    body["results"] = std::move(results);
    return json_ok(body);
  });

  router.post(
      "/api/channels/{room_id}/invitations/cancel", [&services, &rooms](RequestContext& ctx) {
        UserRecord user = ctx.require_user();
        json::object in = ctx.json_object();
        // The address is lower-cased to match the lower-cased addresses invitations are stored
        // under.
        std::string email = lowercase(require_string(in, "email"));
        RoomActor actor = require_room_member(rooms, user, ctx.param("room_id"));
        RoomStore& store = rooms.store();
        auto inv = store.pending_invitation(actor.room.id, email);
        if (!inv) {
          // The answer the cancel dialog shows in place (an invitation accepted or cancelled
          // meanwhile), rather than an error.
          return json_ok(json::object{{"success", false},
                                      {"message", "There is no pending invitation for " + email},
                                      {"code", "INVITATION_NOT_FOUND"}});
        }
        // The check is told whether the actor is the one who sent the invitation.
        enforce(check_cancel_invitation(actor.member.role, inv->invited_by == user.id));
        Transaction tx(services.db);
        // This invitation is closed first, so count_pending_on no longer includes it; a count of
        // zero means no other room still relies on the workspace invitation.
        store.close_invitation(inv->id, kInvitationCancelled);
        // A workspace invitation made for this room alone goes with it, unless another room still
        // counts on it; the person is then no longer listed as invited to the workspace.
        if (inv->owns_workspace_invitation && inv->workspace_invitation_id &&
            store.count_pending_on(*inv->workspace_invitation_id) == 0) {
          auto& workspaces = rooms.workspaces();
          workspaces.revoke_invitation(*inv->workspace_invitation_id);
          bool other_links = false;
          // If any other pending invitation for this address remains in the same workspace, the
          // person's invited workspace record is kept.
          for (const auto& pending : workspaces.pending_invitations_for(email)) {
            other_links = other_links || pending.workspace_id == actor.room.workspace_id;
          }
          // This removes the invited member record tied to the cancelled invitation's user.
          if (!other_links) workspaces.remove_invited_member(actor.room.workspace_id, inv->user_id);
        }
        tx.commit();
        return success();
      });
}

}  // namespace nimbrel::service::rooms
