#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modules/rooms/room_directory.h"
#include "modules/workspaces/access.h"

namespace nimbrel::service::rooms {

// The people of a direct message besides the one who starts it (the selector allows nine).
inline constexpr std::size_t kMaxDmRecipients = 9;
// The name that makes the client show the recipient selector in a landing direct message.
inline constexpr std::string_view kLandingDmName = "Untitled New Message";
// The name a landing thread carries until its first message names it.
inline constexpr std::string_view kLandingThreadName = "Untitled New Thread";

struct OpenedDm {
  Room room;
  bool existing = false;
};

// The direct message of exactly these people (the actor included, order and repeats ignored),
// found or made with `first_message`. With `allow_pending`, "pending:<address>" ids name people
// outside the workspace: someone already active in it under that address counts as themselves,
// anyone else is invited to the workspace and the room and belongs to the conversation's
// identity from then on. 400 for an empty or too large set, or anyone not in the workspace.
OpenedDm open_dm(RoomDirectory& rooms, const workspaces::Actor& actor,
                 std::vector<std::string> recipients, const std::string& first_message,
                 bool allow_pending);

}  // namespace nimbrel::service::rooms
