#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"
#include "modules/realtime/stream_handler.h"
#include "modules/rooms/room_store.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service {
struct Services;
}

namespace nimbrel::service::rooms {

inline constexpr std::string_view kDefaultModel = "nimbrelagent-pro";
bool is_model(std::string_view text);

// "channel:<room id>::chat", the stream of one room's conversation.
std::string chat_stream_key(std::string_view room_id);

// A command sent on a room's chat stream. Runs only for a person who may read the room, with the
// room as it is now; a returned error goes back to the sender alone.
using ChatCommand = std::function<std::optional<realtime::ProtocolError>(
    const realtime::CommandContext& context, const Room& room)>;

// A room of the demo data set, for modules that give it a history.
struct SeededRoom {
  std::string room_id;
  std::string topic;  // what its conversation is about, e.g. "launch-planning"
  std::vector<std::string> member_ids;
};

// The rooms module's face to the rest of the service (`services.rooms`): who is in which room in
// what role, the wire form of rooms and members, the room writes other modules make, the hooks
// that tell them about changes, and the commands of the rooms' chat streams. Used from the I/O
// thread only.
class RoomDirectory {
 public:
  explicit RoomDirectory(Services& services);

  Services& services() { return services_; }
  RoomStore& store() { return store_; }
  workspaces::WorkspaceStore& workspaces() { return workspaces_; }

  // A room that exists and is not deleted.
  std::optional<Room> find(std::string_view room_id);
  // The person's membership when they may open the room now: a member of the room and an active
  // member of its workspace. Workspace blocks do not matter for reading.
  std::optional<RoomMember> access(const Room& room, std::string_view user_id);
  bool can_read(std::string_view room_id, std::string_view user_id);
  // can_read, and not blocked from posting in the room's workspace.
  bool can_post(std::string_view room_id, std::string_view user_id);

  // The room record as `viewer_id` sees it (their role and read marker). With `facts` (from
  // RoomStore::facts_of for the same viewer) nothing more is read.
  json::object room_json(const Room& room, std::string_view viewer_id,
                         const RoomFacts* facts = nullptr);
  static json::object member_json(const MemberRow& row);

  // Creates the room (the creator owns it) and runs the room_created hooks with the first message,
  // which may be empty. Opens its own transaction.
  Room create_room(const NewRoom& room, const std::string& first_message = {});
  // Adds a member; runs member_added. The caller holds no transaction.
  void add_member(const Room& room, std::string_view user_id, std::string_view role,
                  const std::optional<std::string>& invited_by);
  // Removes a member; when the last owner leaves, the successor (see RoomStore::successor) is
  // made owner in the same transaction. Runs member_removed.
  void remove_member(const Room& room, std::string_view user_id);
  // Marks the room deleted; every member loses it (member_removed is not run, room_removed is).
  void delete_room(const Room& room);
  // Whether this member may leave: not from a direct message, and an owner only while someone
  // can take the room over.
  bool can_leave(const Room& room, const RoomMember& member);

  // The command named `name` on every room's chat stream (replaces an earlier one).
  void add_chat_command(std::string name, ChatCommand command);
  const ChatCommand* chat_command(std::string_view name) const;

  // Run after the change is stored. A hook that throws is logged and skipped.
  struct Hooks {
    std::vector<std::function<void(const Room&, const std::string& creator_id,
                                   const std::string& first_message)>>
        room_created;
    std::vector<std::function<void(const Room&)>> room_changed;  // name or settings
    std::vector<std::function<void(const Room&, const std::vector<std::string>& member_ids)>>
        room_removed;
    std::vector<std::function<void(const Room&, const std::string& user_id)>> member_added;
    std::vector<std::function<void(const Room&, const std::string& user_id)>> member_removed;
    std::vector<
        std::function<void(const Room&, const std::string& user_id, const std::string& message_id)>>
        read_marker_moved;
    std::vector<
        std::function<void(const Room&, const std::string& user_id,
                           const std::string& reply_root_id, const std::string& message_id)>>
        reply_read_marker_moved;
    // The demo data set's rooms, after they exist (every start with --seed demo): give them a
    // history when they have none.
    std::vector<std::function<void(const SeededRoom&)>> seed_history;
  } hooks;

  // Hooks that threw since the start. A failing hook only shows in the log, so tests check this
  // stays at zero.
  int hook_failures() const { return hook_failures_; }

  template <typename List, typename... Args>
  void run_hooks(const List& list, const Args&... args) {
    for (const auto& hook : list) {
      try {
        hook(args...);
      } catch (const std::exception& e) {
        log_hook_failure(e);
      }
    }
  }

 private:
  void log_hook_failure(const std::exception& e);

  Services& services_;
  RoomStore store_;
  workspaces::WorkspaceStore workspaces_;
  std::map<std::string, ChatCommand, std::less<>> chat_commands_;
  std::atomic<int> hook_failures_ = 0;  // read from test threads
};

// The directory of a running service; throws std::logic_error before the rooms module registered.
RoomDirectory& directory(const Services& services);

}  // namespace nimbrel::service::rooms
