// The composer's mention menu: room members first, then the rest of the workspace.

#include <gtest/gtest.h>

#include "modules/messages/messages_test_support.h"

namespace nimbrel::service::messages {
namespace {

using testing::HttpResult;
using testing::MessagesFixture;
using testing::Person;

TEST_F(MessagesFixture, MentionSearchListsRoomMembersBeforeTheWorkspace) {
  std::string room = create_room(owner, "general");
  add(room, owner, member, "MEMBER");
  // Runs one search as `who`, expects 200, and flattens each candidate to "name/result_type" so
  // that order and kind are checked in one comparison.
  auto search = [&](const std::string& query, const Person& who) {
    HttpResult r = get("/api/v1/channels/" + room + "/mentions/search?" + query, who);
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::string> rows;
    const json::value body = r.json();
    for (const auto& c : body.at("candidates").as_array())
      rows.push_back(std::string(c.at("name").as_string()) + "/" +
                     std::string(c.at("result_type").as_string()));
    return rows;
  };
  // The route never reads `workspace_id`. Mia is in the room and Max only in the workspace, so Max
  // follows Mia as "WS".
  EXPECT_EQ(search("workspace_id=" + workspace_id + "&q=member&limit=5", owner),
            (std::vector<std::string>{"Mia Member/MEMBER", "Max Member/WS"}));
  EXPECT_EQ(search("q=mia", member), (std::vector<std::string>{"Mia Member/MEMBER"}));
  // A limit of 1 caps the list even though the empty query matches several people.
  EXPECT_EQ(search("q=&limit=1", owner).size(), 1u);
  // `admin` is not a member of this room, so it is refused despite its role.
  EXPECT_EQ(get("/api/v1/channels/" + room + "/mentions/search?q=a", admin).status, 403);
  // A non-numeric limit fails the digit check.
  EXPECT_EQ(get("/api/v1/channels/" + room + "/mentions/search?limit=x", owner).status, 400);
}

}  // namespace
}  // namespace nimbrel::service::messages
