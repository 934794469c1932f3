/*
 * Turns room roles into permission decisions. parse_room_role turns a role text in any letter case
 * into its canonical form. The rank helpers group OWNER and ADMIN as admin or above, and add
 * MEMBER for member or above. Each check_ function returns nullopt when the action is allowed, or
 * a Refusal with a machine code and the text shown to the person. Conditions are tested in a fixed
 * order, so the first rule that fails decides which refusal is returned.
 */
#include "modules/rooms/room_roles.h"

#include <cctype>

namespace nimbrel::service::rooms {

namespace {

Refusal refuse(std::string_view code, std::string text) {
  return {std::string(code), std::move(text)};
}

}  // namespace

std::optional<std::string> parse_room_role(std::string_view text) {
  std::string upper(text);
  // Each byte goes through unsigned char so that bytes above 127 never reach toupper as negative
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "ADMINISTRATOR" is the only alias. Any other accepted text must equal a canonical role once
  // upper-cased, so "guest" becomes "GUEST".
  if (upper == "ADMINISTRATOR") return std::string(kRoomAdmin);
  for (auto role : {kRoomOwner, kRoomAdmin, kRoomMember, kRoomGuest}) {
    if (upper == role) return std::string(role);
  }
  return std::nullopt;
}

bool is_admin_or_above(std::string_view role) { return role == kRoomOwner || role == kRoomAdmin; }

bool is_member_or_above(std::string_view role) {
  return is_admin_or_above(role) || role == kRoomMember;
}

std::optional<Refusal> check_rename(std::string_view actor, std::string_view word) {
  if (is_admin_or_above(actor)) return std::nullopt;
  return refuse("CANNOT_RENAME_ROOM", "You do not have permission to rename this " +
                                          std::string(word) +
                                          ". Only its owner or an admin can rename it.");
}

std::optional<Refusal> check_delete(std::string_view actor, std::string_view word) {
  if (is_admin_or_above(actor)) return std::nullopt;
  return refuse("CANNOT_DELETE_ROOM", "You do not have permission to delete this " +
                                          std::string(word) +
                                          ". Only its owner or an admin can delete it.");
}

std::optional<Refusal> check_add_people(std::string_view actor, std::string_view workspace_role) {
  if (!is_member_or_above(actor)) {
    return refuse("CANNOT_ADD_MEMBERS", "Guests cannot add people to this conversation");
  }
  // The workspace role is compared with literal texts, not the room constants. A workspace GUEST,
  // EXTERNAL_GUEST or any other text is refused here even when the room role passes.
  if (workspace_role != "OWNER" && workspace_role != "ADMIN" && workspace_role != "MEMBER" &&
      workspace_role != "EXTERNAL_MEMBER") {
    return refuse("CANNOT_ADD_MEMBERS", "Workspace guests cannot add people to conversations");
  }
  return std::nullopt;
}

std::optional<Refusal> check_role_on_add(std::string_view actor, std::string_view role) {
  // Owner is refused before the actor is looked at, so not even an owner can add another owner.
  if (role == kRoomOwner) {
    return refuse("CANNOT_GRANT_OWNER", "Nobody can be added as an owner");
  }
  if (role == kRoomAdmin && !is_admin_or_above(actor)) {
    return refuse("CANNOT_GRANT_ADMIN", "Only owners and admins can add admins");
  }
  return std::nullopt;
}

std::optional<Refusal> check_remove(std::string_view actor, std::string_view target) {
  if (target == kRoomOwner) {
    return refuse("CANNOT_REMOVE_OWNER", "The owner of a conversation cannot be removed");
  }
  if (is_admin_or_above(actor)) return std::nullopt;
  // A member may remove members and guests. A member aiming at an admin reaches the next refusal,
  // while a guest, or any unknown actor role, falls through to the last one.
  if (actor == kRoomMember && (target == kRoomMember || target == kRoomGuest)) return std::nullopt;
  if (actor == kRoomMember) {
    return refuse("CANNOT_REMOVE_MEMBER", "Members cannot remove admins");
  }
  return refuse("CANNOT_REMOVE_MEMBER", "Guests cannot remove people from this conversation");
}

std::optional<Refusal> check_change_role(std::string_view actor, std::string_view target,
                                         std::string_view new_role, bool self) {
  // The self check comes first, so an owner changing their own role gets CANNOT_CHANGE_OWN_ROLE
  // rather than any later refusal.
  if (self) return refuse("CANNOT_CHANGE_OWN_ROLE", "You cannot change your own role");
  if (target == kRoomOwner) {
    return refuse("CANNOT_CHANGE_OWNER", "The owner's role cannot be changed");
  }
  if (new_role == kRoomOwner) {
    return refuse("CANNOT_GRANT_OWNER", "Nobody can be made an owner");
  }
  // Owners may change anyone who is not the owner. Admins may change members and guests but not
  // other admins. Everyone else is refused.
  if (actor == kRoomOwner) return std::nullopt;
  if (actor == kRoomAdmin) {
    if (target == kRoomAdmin) {
      return refuse("CANNOT_CHANGE_ROLE", "Admins cannot change the role of another admin");
    }
    return std::nullopt;
  }
  return refuse("CANNOT_CHANGE_ROLE", "Only owners and admins can change roles");
}

std::optional<Refusal> check_cancel_invitation(std::string_view actor, bool sent_it) {
  // The sender may cancel their own invitation whatever their current room role, even as a guest.
  if (sent_it || is_admin_or_above(actor)) return std::nullopt;
  return refuse("CANNOT_CANCEL_INVITATION",
                "Only owners, admins and the person who sent an invitation can cancel it");
}

}  // namespace nimbrel::service::rooms
