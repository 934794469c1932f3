/*
 * Turns a recipient list into workspace member ids and pending e-mail addresses, then finds or
 * creates the direct message whose identity is that whole set plus the actor. Every check happens
 * before any write, and each one throws. Pending people are invited only after the room exists,
 * because invite_to_room needs the created room.
 */
#include "modules/rooms/dm_rooms.h"

#include <algorithm>

#include "core/ids.h"
#include "modules/idp/identity.h"
#include "modules/rooms/room_invites.h"
#include "modules/rooms/room_roles.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::rooms {

OpenedDm open_dm(RoomDirectory& rooms, const workspaces::Actor& actor,
                 std::vector<std::string> recipients, const std::string& first_message,
                 bool allow_pending) {
  Services& services = rooms.services();
  std::vector<std::string> members;
  std::vector<std::string> pending;  // lower-cased addresses
  // Ids without the pending prefix pass through unchecked here; the names loop below rejects any
  // that are not workspace members.
  for (const auto& id : recipients) {
    if (!id.starts_with(kPendingPrefix)) {
      members.push_back(id);
      continue;
    }
    if (!allow_pending) {
      throw bad_request("Everyone in a direct message must be a member of this workspace",
                        "INVALID_RECIPIENT");
    }
    std::string address = lowercase(id.substr(kPendingPrefix.size()));
    if (!idp::is_plausible_email(address)) {
      throw bad_request("Invalid e-mail address \"" + address + "\"", "INVALID_EMAIL");
    }
    // An address of someone already here is that person, not an invitation.
    auto known = services.users.find_by_email(address);
    // A pending address that belongs to a live workspace member becomes that member's id, so
    // "pending:" with their address and their plain id reduce to one entry after tidy.
    if (known && !known->deleted() && rooms.workspaces().is_member(known->id, actor.workspace.id)) {
      members.push_back(known->id);
      continue;
    }
    if (known && known->deleted()) {
      throw bad_request("This account has been deleted", "ACCOUNT_DELETED");
    }
    // The same rule as inviting through a room's share dialog.
    auto former = known ? rooms.workspaces().membership(actor.workspace.id, known->id) : std::nullopt;
    // Only admins or higher may reinvite someone whose workspace membership was deactivated.
    if (former && former->status == workspaces::kDeactivated &&
        !workspaces::is_admin_or_above(actor.membership.role)) {
      throw forbidden(
          "This person was removed from the workspace; only its admins can invite them again",
          "REMOVED_FROM_WORKSPACE");
    }
    pending.push_back(address);
  }
  // Sorting and removing duplicates means a repeated recipient counts once toward the limit.
  auto tidy = [](std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  tidy(members);
  tidy(pending);
  // Naming yourself is dropped, so you are not counted as another person; the actor is added back
  // to the identity below.
  std::erase(members, actor.user.id);
  if (members.empty() && pending.empty()) {
    throw bad_request("Choose at least one other person", "VALIDATION_ERROR");
  }
  // For example, 7 members and 3 pending addresses make 10, which is more than kMaxDmRecipients
  // (9), so the request is refused.
  if (members.size() + pending.size() > kMaxDmRecipients) {
    throw bad_request("A direct message has at most 9 other people", "TOO_MANY_RECIPIENTS");
  }

  std::vector<std::string> identity = members;
  identity.push_back(actor.user.id);
  // Pending addresses stay in the identity with their prefix, so a conversation that includes an
  // invitee is a different direct message from one without them.
  for (const auto& address : pending) identity.push_back(std::string(kPendingPrefix) + address);
  std::string canonical = dm_canonical_name(identity);

  std::vector<std::string> names;
  for (const auto& id : members) {
    auto person = is_uuid(id) ? services.users.find_by_id(id) : std::nullopt;
    // This catches ids that are not UUIDs, deleted accounts and non-members, including ids that
    // passed straight through the first loop.
    if (!person || person->deleted() || !rooms.workspaces().is_member(id, actor.workspace.id)) {
      throw bad_request("Everyone in a direct message must be a member of this workspace",
                        "INVALID_RECIPIENT");
    }
    names.push_back(person->name);
  }
  names.push_back(actor.user.name);
  // The lookup for an existing conversation comes after validation, so an invalid recipient fails
  // even when a matching room exists. The existing room comes back with the name it already has.
  if (auto existing = rooms.store().find_dm(actor.workspace.id, canonical)) {
    return OpenedDm{*existing, true};
  }
  names.insert(names.end(), pending.begin(), pending.end());

  // Each member sees the others' names; this one, with everybody, is the stored name.
  NewRoom room;
  room.name = dm_room_name(std::move(names));
  room.workspace_id = actor.workspace.id;
  room.kind = RoomKind::direct_message;
  room.created_by = actor.user.id;
  room.canonical_name = canonical;
  // Only resolved members are added here with the room member role; pending addresses join through
  // the invitations below as workspace guests.
  for (const auto& id : members) room.members.emplace_back(id, std::string(kRoomMember));
  Room created = rooms.create_room(room, first_message);
  for (const auto& address : pending) {
    invite_to_room(services, rooms, created, actor.membership, address, kRoomMember,
                   workspaces::kGuest, std::nullopt);
  }
  return OpenedDm{created, false};
}

}  // namespace nimbrel::service::rooms
