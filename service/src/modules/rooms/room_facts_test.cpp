#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "testing/test_server.h"

namespace nimbrel::service::rooms {
namespace {

// The list records built from the facts read for all rooms at once must be the records built
// room by room, for every person of the demo data (DMs, shared threads, a guest from another
// workspace, deleted rooms).
TEST(RoomFacts, ListRecordsMatchThoseBuiltRoomByRoom) {
  service::testing::TestServerOptions options;
  options.seed = "demo";
  service::testing::TestServer server(options);
  Services& services = server.app().services();
  RoomDirectory& rooms = directory(services);

  std::vector<std::pair<std::string, std::string>> viewers;  // user, workspace
  Statement q(services.db,
              "SELECT DISTINCT m.user_id, r.workspace_id FROM room_members m"
              " JOIN rooms r ON r.id = m.room_id ORDER BY 1, 2");
  while (q.step()) viewers.emplace_back(q.column_text(0), q.column_text(1));
  ASSERT_GT(viewers.size(), 3u);

  int dms = 0, external = 0, compared = 0;
  for (const auto& [user, workspace] : viewers) {
    auto facts = rooms.store().facts_of(user, workspace);
    for (const Room& room : rooms.store().rooms_of(user, workspace)) {
      auto it = facts.find(room.id);
      ASSERT_NE(it, facts.end()) << room.id;
      json::object alone = rooms.room_json(room, user);
      EXPECT_EQ(rooms.room_json(room, user, &it->second), alone) << room.id << " for " << user;
      dms += room.is_dm() && !it->second.other_names.empty();
      external += it->second.has_external_member;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
  EXPECT_GT(dms, 0) << "the data must hold a direct message";
  EXPECT_GT(external, 0) << "the data must hold a room with someone from outside";
}

}  // namespace
}  // namespace nimbrel::service::rooms
