#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/clock.h"
#include "core/database.h"
#include "core/user_store.h"

namespace nimbrel::service::rooms {

enum class RoomKind { channel, thread, direct_message, live };

std::string_view to_string(RoomKind kind);
std::optional<RoomKind> parse_room_kind(std::string_view text);

// The marker of a user's reusable empty thread.
inline constexpr std::string_view kLandingThreadType = "LANDING_THREAD";
// The marker of a user's reusable empty direct message, where recipients are chosen.
inline constexpr std::string_view kLandingDmType = "LANDING_DM";

struct Room {
  std::string id;
  std::string workspace_id;
  RoomKind kind = RoomKind::thread;
  std::string name;
  std::optional<std::string> type;            // kLandingThreadType, or another marker
  std::optional<std::string> canonical_name;  // direct messages: "dm:" + sorted participant ids
  std::optional<bool> replies_enabled;        // nullopt: the rule by member count decides
  std::optional<std::string> default_agent;
  std::string created_by;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> last_message_id;
  std::optional<std::string> last_message_preview;
  std::optional<std::string> last_message_sender_id;  // "user:<id>" or "bot:<id>"
  std::optional<std::string> last_message_at;

  bool is_dm() const { return kind == RoomKind::direct_message; }
  // The word the room goes by in sentences.
  std::string_view word() const;
};

struct RoomMember {
  std::string room_id;
  std::string user_id;
  std::string role;
  std::string joined_at;
  std::optional<std::string> invited_by;
  std::optional<std::string> last_read_message_id;
};

inline constexpr std::string_view kInvitationPending = "PENDING";
inline constexpr std::string_view kInvitationAccepted = "ACCEPTED";
inline constexpr std::string_view kInvitationCancelled = "CANCELLED";

// Someone asked into a room before they are in its workspace. The workspace invitation it rides
// on is the workspaces module's; accepting that one turns this into a membership.
struct RoomInvitation {
  std::string id;
  std::string room_id;
  std::string email;  // lower case
  std::string user_id;
  std::string role;
  std::string invited_by;
  std::optional<std::string> workspace_invitation_id;
  // True when the workspace invitation was made for this room alone, so cancelling this one
  // withdraws that one too.
  bool owns_workspace_invitation = false;
  std::string status;
  std::string created_at;
};

// A row of a member list: a member, or a person with a pending invitation.
struct MemberRow {
  UserRecord user;
  std::optional<RoomMember> member;
  std::optional<RoomInvitation> invitation;
};

// What a room's list record says about its people, as seen by one viewer: read for all of the
// viewer's rooms at once when a whole list is built.
struct RoomFacts {
  int64_t member_count = 0;
  bool has_external_member = false;
  std::optional<RoomMember> viewer;
  // Direct messages only: the other members' names, sorted as `other_member_names` sorts them.
  std::vector<std::string> other_names;
};

struct NewRoom {
  std::string workspace_id;
  RoomKind kind = RoomKind::thread;
  std::string name;
  std::string created_by;
  std::optional<std::string> type;
  std::optional<std::string> canonical_name;
  // Members besides the creator (who becomes the owner), with their roles.
  std::vector<std::pair<std::string, std::string>> members;
  std::optional<std::string> id;  // fixed ids for seed data
};

// Rooms, their members, room invitations and read markers. Owns the tables "rooms",
// "room_members", "room_invitations" and "reply_read_markers". Multi-row changes are grouped by
// the caller in a Transaction.
class RoomStore {
 public:
  RoomStore(Database& db, Clock& clock);

  Room create(const NewRoom& room);
  // A room that exists and is not deleted.
  std::optional<Room> find(std::string_view id);
  // Whether the id was ever used, deleted rooms included.
  bool exists(std::string_view id);
  std::optional<Room> find_dm(std::string_view workspace_id, std::string_view canonical_name);
  // The person's landing room of this type in the workspace that has no message yet (a used one
  // is never handed out again), the oldest first.
  std::optional<Room> find_unused_landing(std::string_view workspace_id, std::string_view user_id,
                                          std::string_view type);
  // The rooms of one workspace that `user_id` is a member of, newest change first (ties by id,
  // descending), deleted ones left out.
  std::vector<Room> rooms_of(std::string_view user_id, std::string_view workspace_id);
  void mark_deleted(std::string_view id);
  void rename(std::string_view id, std::string_view name);
  void set_replies_enabled(std::string_view id, std::optional<bool> enabled);
  void set_default_agent(std::string_view id, std::string_view model);
  void record_last_message(std::string_view id, std::string_view message_id,
                           std::string_view preview, std::string_view sender_id,
                           std::string_view at);

  std::optional<RoomMember> member(std::string_view room_id, std::string_view user_id);
  // Members sorted by name (letter case ignored), then id.
  std::vector<MemberRow> members(std::string_view room_id);
  // Only the ids that are members; each at most once.
  std::vector<MemberRow> members_by_ids(std::string_view room_id,
                                        const std::vector<std::string>& user_ids);
  // Members whose name, e-mail or handle contains `q` (letter case ignored), sorted by name;
  // one more than `limit` is read to tell whether a further page exists.
  std::vector<MemberRow> search_members(std::string_view room_id, std::string_view q, int64_t limit,
                                        int64_t offset);
  std::vector<std::string> member_ids(std::string_view room_id);
  int64_t member_count(std::string_view room_id);
  // Whether someone in the room is outside its workspace: no active membership there, or an
  // external workspace role.
  bool has_external_member(const Room& room);
  // Names of the members other than `viewer`, sorted, for a direct message's title.
  std::vector<std::string> other_member_names(std::string_view room_id, std::string_view viewer);
  // The facts above for every room `user_id` is in within the workspace, in four queries instead
  // of four per room.
  std::unordered_map<std::string, RoomFacts> facts_of(std::string_view user_id,
                                                      std::string_view workspace_id);

  void add_member(std::string_view room_id, std::string_view user_id, std::string_view role,
                  const std::optional<std::string>& invited_by);
  void remove_member(std::string_view room_id, std::string_view user_id);
  void set_role(std::string_view room_id, std::string_view user_id, std::string_view role);
  int64_t count_role(std::string_view room_id, std::string_view role);
  // Who takes over when an owner leaves: the longest-standing admin, else the longest-standing
  // member (guests never own a room).
  std::optional<std::string> successor(std::string_view room_id, std::string_view leaving_user);

  // Moves the marker forward only.
  struct Marker {
    std::string stored;  // the marker after the call
    bool moved = false;
  };
  Marker advance_read_marker(std::string_view room_id, std::string_view user_id,
                             std::string_view message_id);
  Marker advance_reply_read_marker(std::string_view room_id, std::string_view root_id,
                                   std::string_view user_id, std::string_view message_id);

  RoomInvitation create_invitation(std::string_view room_id, std::string_view email,
                                   std::string_view user_id, std::string_view role,
                                   std::string_view invited_by,
                                   const std::optional<std::string>& workspace_invitation_id,
                                   bool owns_workspace_invitation);
  std::optional<RoomInvitation> pending_invitation(std::string_view room_id,
                                                   std::string_view email);
  // Pending invitations to the rooms of one workspace for this e-mail, newest first.
  std::vector<RoomInvitation> pending_invitations_in_workspace(std::string_view workspace_id,
                                                               std::string_view email);
  std::vector<RoomInvitation> invitations_by_workspace_invitation(
      std::string_view workspace_invitation_id);
  void close_invitation(std::string_view id, std::string_view status);
  // Pending invitations still riding on this workspace invitation.
  int64_t count_pending_on(std::string_view workspace_invitation_id);

 private:
  Database& db_;
  Clock& clock_;
};

// "dm:" and the participants' user ids (everybody, the one who starts it included), sorted as
// text and joined by ":": what makes two direct messages the same conversation.
std::string dm_canonical_name(std::vector<std::string> participant_ids);
// Names joined by ", " after sorting them: a direct message's stored name.
std::string dm_room_name(std::vector<std::string> names);

// Message ids are decimal and fixed-width in practice; comparing by length first keeps the order
// right should the width ever grow.
bool message_id_before(std::string_view a, std::string_view b);
bool is_message_id(std::string_view text);

}  // namespace nimbrel::service::rooms
