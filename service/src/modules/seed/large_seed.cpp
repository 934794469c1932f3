/*
 * Fills the database with the large benchmark data set in one transaction. It finds or creates the
 * user and twenty other people, then creates the workspace and its members. For each room it
 * creates the room through the room store, then writes the room's messages, summary, join times
 * and read marker through three prepared statements. Every id, name and time comes from the room
 * index i and the message index j, so each run writes the same rows.
 */
#include "modules/seed/large_seed.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "auth/subject.h"
#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "modules/rooms/room_roles.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/workspace_store.h"

namespace nimbrel::service::seed {

namespace {

namespace ws = workspaces;

// Other people of the workspace: partners in the DMs (one or two of them per DM) and members
// of the shared rooms.
constexpr int kPeople = 20;
// 2026-01-01T00:00:00Z; every message is one second after the previous one.
constexpr long long kBaseSeconds = 1767225600;
// Every 13th room keeps its last ten messages unread, so the unread counts have something to say.
constexpr int kUnreadEvery = 13;
constexpr int kUnreadTail = 10;

// Pads the index to twelve digits after a fixed prefix: i = 7 ends in 000000000007, so each index
// gets its own id and ids sort in index order.
std::string room_id(int i) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "b0000000-0000-4000-8000-%012d", i);
  return buf;
}

std::string message_id(long long seconds) {
  char buf[40];
  // Gives thirteen digits of milliseconds and then six zeros: seconds 5 gives 0000000005000000000.
  // The fixed width makes later messages sort after earlier ones.
  std::snprintf(buf, sizeof buf, "%013lld%06d", seconds * 1000, 0);
  return buf;
}

std::string iso_at(long long seconds) {
  return iso8601(TimePoint(std::chrono::seconds(seconds)));
}

}  // namespace

void seed_large(Services& services) {
  ws::WorkspaceStore workspaces(services.db, services.clock);
  // Everything below commits together, so an existing workspace means a finished earlier run, and
  // the function returns before opening the transaction.
  if (workspaces.find_workspace(kLargeWorkspaceId)) return;
  rooms::RoomStore& store = rooms::directory(services).store();

  Transaction tx(services.db);
  // Reuses the user with that e-mail if there is one, so people left by other seeds are not
  // created twice.
  auto person = [&services](const std::string& email, const std::string& name) {
    auto user = services.users.find_by_email(email);
    if (!user) user = services.users.create(subject_for_email(email), email, name, "");
    return user->id;
  };
  std::string me = person(std::string(kLargeUserEmail), "Blake Bulk");
  std::vector<std::string> people;
  for (int p = 0; p < kPeople; ++p) {
    people.push_back(person("bulk" + std::to_string(p) + "@example.test",
                            "Person " + std::to_string(p)));
  }
  workspaces.create_workspace("Bulk Co", ws::kTeam, me, std::string(kLargeWorkspaceId));
  for (const auto& id : people) {
    workspaces.put_member(kLargeWorkspaceId, id, ws::kMember, ws::kPublic, ws::kActive);
  }
  workspaces.set_active_workspace(me, kLargeWorkspaceId);

  // DM partners: each person alone, then each pair, in a fixed order.
  std::vector<std::vector<std::string>> partners;
  // Twenty people give 20 single partners plus 190 pairs, 210 in all. Only every tenth of the
  // 2,000 rooms is a DM, 200 of them, so the modulo below never wraps and no two DMs share
  // partners.
  for (int a = 0; a < kPeople; ++a) partners.push_back({people[a]});
  for (int a = 0; a < kPeople; ++a) {
    for (int b = a + 1; b < kPeople; ++b) partners.push_back({people[a], people[b]});
  }

  Statement message(services.db,
                    "INSERT INTO messages (id, room_id, role, user_id, content, created_at)"
                    " VALUES (?, ?, ?, ?, ?, ?)");
  Statement finish(services.db,
                   "UPDATE rooms SET created_at = ?, updated_at = ?, last_message_id = ?,"
                   " last_message_preview = ?, last_message_sender_id = ?, last_message_at = ?"
                   " WHERE id = ?");
  // Everyone joined when the room was made: unread counts only take messages since joining, so
  // a membership dated at seeding time would leave every room read.
  Statement joined(services.db, "UPDATE room_members SET joined_at = ? WHERE room_id = ?");
  int dms = 0;
  for (int i = 0; i < kLargeRoomCount; ++i) {
    rooms::NewRoom room;
    room.id = room_id(i);
    room.workspace_id = kLargeWorkspaceId;
    room.created_by = me;
    // i % 10 chooses the kind: 0 and 1 give channels, 2 to 8 threads and 9 a DM.
    const int kind = i % 10;
    if (kind < 2) {
      room.kind = rooms::RoomKind::channel;
      room.name = "channel-" + std::to_string(i);
      // Takes three consecutive people starting at i % 20 and wraps around, so i = 19 gets people
      // 19, 0 and 1.
      for (int m = 0; m < 3; ++m) {
        room.members.emplace_back(people[(i + m) % kPeople], std::string(rooms::kRoomMember));
      }
    } else if (kind < 9) {
      room.kind = rooms::RoomKind::thread;
      room.name = "Thread " + std::to_string(i);
      // Only threads whose index is divisible by 3 get a listed member; the others list none.
      if (i % 3 == 0) {
        room.members.emplace_back(people[i % kPeople], std::string(rooms::kRoomMember));
      }
    } else {
      room.kind = rooms::RoomKind::direct_message;
      const auto& with = partners[static_cast<std::size_t>(dms++) % partners.size()];
      std::vector<std::string> everyone = with;
      // The canonical name covers the seeding user as well as the partners, while the member list
      // holds only the partners.
      everyone.push_back(me);
      room.canonical_name = rooms::dm_canonical_name(everyone);
      room.name = "DM " + std::to_string(i);
      for (const auto& id : with) room.members.emplace_back(id, std::string(rooms::kRoomMember));
    }
    store.create(room);

    // Each room owns its own block of 100 seconds. Room 3 uses base+300 to base+399, so message
    // times and ids never collide across rooms.
    const long long first = kBaseSeconds + static_cast<long long>(i) * kLargeMessagesPerRoom;
    std::string last_id;
    std::string last_text;
    std::string last_sender;
    for (int j = 0; j < kLargeMessagesPerRoom; ++j) {
      const long long at = first + j;
      // Even j are the user's questions and odd j the bot's answers, so the last message (j = 99)
      // is always a bot answer.
      const bool bot = j % 2 == 1;
      last_id = message_id(at);
      last_text = (bot ? "Answer " : "Question ") + std::to_string(j) + " in room " +
                  std::to_string(i);
      last_sender = bot ? "bot:nimbrel" : "user:" + me;
      message.reset();
      message.bind_all(last_id, *room.id, bot ? "assistant" : "user",
                       bot ? std::optional<std::string>() : std::optional<std::string>(me),
                       json::serialize(json::array{
                           json::object{{"type", "text"}, {"text", last_text}}}),
                       iso_at(at));
      message.run();
    }
    const long long last_at = first + kLargeMessagesPerRoom - 1;
    finish.reset();
    // Replaces the times that store.create wrote with the seeded ones and stores the last
    // message's summary on the room.
    finish.bind_all(iso_at(first), iso_at(last_at), last_id, last_text, last_sender,
                    iso_at(last_at), *room.id);
    finish.run();
    joined.reset();
    joined.bind_all(iso_at(first), *room.id);
    joined.run();
    // Rooms 0, 13, ..., 1989 (154 rooms) stop the marker at last_at - 10, which is message j = 89,
    // leaving j = 90 to 99 unread.
    const bool unread = i % kUnreadEvery == 0;
    store.advance_read_marker(*room.id, me,
                              unread ? message_id(last_at - kUnreadTail) : last_id);
  }
  tx.commit();
}

}  // namespace nimbrel::service::seed
