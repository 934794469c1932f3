/*
 * Helpers that room routes use to turn lookups and refusals into HTTP errors. require_room_member
 * resolves the room and the caller's membership or throws. enforce throws 403 for a refusal, and
 * success adds "success": true to a JSON answer.
 */
#include "modules/rooms/access.h"

namespace nimbrel::service::rooms {

RoomActor require_room_member(RoomDirectory& rooms, const UserRecord& user,
                              std::string_view room_id) {
  auto room = rooms.find(room_id);
  if (!room) throw not_found("This conversation does not exist or was deleted", "ROOM_NOT_FOUND");
  auto member = rooms.access(*room, user.id);
  if (!member) {
    throw forbidden("You do not have access to this conversation", "NOT_A_ROOM_MEMBER");
  }
  // The room and member are moved out of their optionals into the actor; the user record is copied
  // in.
  return RoomActor{user, std::move(*room), std::move(*member)};
}

void enforce(const std::optional<Refusal>& refusal) {
  if (refusal) throw forbidden(refusal->text, refusal->code);
}

Response success(json::object extra) {
  extra["success"] = true;
  return json_ok(extra);
}

}  // namespace nimbrel::service::rooms
