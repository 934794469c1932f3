#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::service::rooms {

inline constexpr std::string_view kRoomOwner = "OWNER";
inline constexpr std::string_view kRoomAdmin = "ADMIN";
inline constexpr std::string_view kRoomMember = "MEMBER";
inline constexpr std::string_view kRoomGuest = "GUEST";

// The canonical room role for a text in any letter case ("administrator" is an admin), or
// nullopt when it names none.
std::optional<std::string> parse_room_role(std::string_view text);
bool is_admin_or_above(std::string_view role);
bool is_member_or_above(std::string_view role);

// Why an action is refused: the machine code and the text the person is shown.
struct Refusal {
  std::string code;
  std::string text;
};

// The rules of the share dialog and the room menu, one function per action. Roles are canonical
// room roles; `word` names the room in texts ("channel", "thread", "conversation", "live call").
// nullopt means allowed.
std::optional<Refusal> check_rename(std::string_view actor, std::string_view word);
std::optional<Refusal> check_delete(std::string_view actor, std::string_view word);
// Adding people needs a room role of member or above and a workspace role that may add people
// (owner, admin, member or external member; guests may not).
std::optional<Refusal> check_add_people(std::string_view actor, std::string_view workspace_role);
// The room role someone may be given when added.
std::optional<Refusal> check_role_on_add(std::string_view actor, std::string_view role);
// Removing someone else (leaving is check_leave).
std::optional<Refusal> check_remove(std::string_view actor, std::string_view target);
std::optional<Refusal> check_change_role(std::string_view actor, std::string_view target,
                                         std::string_view new_role, bool self);
std::optional<Refusal> check_cancel_invitation(std::string_view actor, bool sent_it);

}  // namespace nimbrel::service::rooms
