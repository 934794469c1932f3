// The layout and list requests as the client sends and reads them: filing rooms into sections,
// Starred/Archives preferences, section changes, the paged thread and DM lists, the events the
// user's other windows get, and the snapshot switch the forced-refresh tests use.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "modules/rooms/rooms_test_support.h"

namespace nimbrel::service::rooms::testing {
namespace {

// Sends each request through the HTTP layer as the client would, and records every published user
// event in events as "user event workspace", so tests can check what was announced and in what
// order.
class ChannelLayoutWire : public RoomsFixture {
 protected:
  ChannelLayoutWire() {
    // List events name their workspace; others (a new notification) carry none.
    services().publish_user_event = [this](std::string_view user, std::string_view event,
                                           const json::object& data) {
      const auto* ws = data.if_contains("workspace_id");
      events.push_back(std::string(user) + " " + std::string(event) +
                       (ws && ws->is_string() ? " " + std::string(ws->as_string()) : ""));
    };
  }

  // A non-200 answer records a test failure, but the body is still parsed and returned.
  json::object layout(const Person& who) {
    HttpResult r = get("/api/v1/channels_layout/" + workspace_id + "?include_preview=true", who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().as_object();
  }

  // Section key → the ids of its rooms, in order.
  std::map<std::string, std::vector<std::string>> filed(const Person& who) {
    std::map<std::string, std::vector<std::string>> out;
    const json::object answer = layout(who);  // kept alive for the loop (a temporary is not)
    for (const auto& s : answer.at("sections").as_array()) {
      auto& ids = out[std::string(s.at("system_key").as_string())];
      for (const auto& room : s.at("channels").as_array()) {
        ids.emplace_back(room.at("id").as_string());
      }
    }
    return out;
  }

  // Finds the id of the caller's section with this system key; a missing key records a failure and
  // returns an empty id.
  std::string section_id(const Person& who, const std::string& key) {
    const json::object answer = layout(who);  // kept alive for the loop (a temporary is not)
    for (const auto& s : answer.at("sections").as_array()) {
      if (s.at("system_key") == key.c_str()) return std::string(s.at("id").as_string());
    }
    ADD_FAILURE() << "no section " << key;
    return "";
  }

  // An empty ws means the fixture's workspace; tests pass another one to reach the workspace
  // check.
  HttpResult prefer(const Person& who, const std::string& room, const std::string& section,
                    const std::string& ws = "") {
    return send(http::verb::put,
                "/api/v1/channels_layout/preferences/" + (ws.empty() ? workspace_id : ws) + "/" +
                    room,
                who, json::object{{"section", section}});
  }

  json::object list(const Person& who, const std::string& path) {
    HttpResult r = get(path, who);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().as_object();
  }

  static std::vector<std::string> ids(const json::object& page, const char* key) {
    std::vector<std::string> out;
    for (const auto& room : page.at(key).as_array()) out.emplace_back(room.at("id").as_string());
    return out;
  }

  // Opens a direct message by posting an empty first message with the other person as the only
  // dm_user_id, and returns the new room's id.
  std::string dm_with(const Person& from, const Person& to) {
    HttpResult r = send(http::verb::post, "/api/v1/channels", from,
                        json::object{{"message", ""}, {"dm_user_ids", json::array{to.id.c_str()}}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("channel_id").as_string());
  }

  std::vector<std::string> events;
};

TEST_F(ChannelLayoutWire, FilesEachRoomOnceUnderItsSectionOrThePreference) {
  // One room per natural section: a thread with only its creator is private, one with member2 is
  // shared, one with the external user is external, plus a channel and a DM. The landing room is
  // made through the store with no message, so it must be in no section.
  std::string solo = create_room(member, "Notes", true);
  std::string shared = create_room(member, "Plans", true);
  add(shared, member, member2, "MEMBER");
  std::string outside = create_room(member, "Partners", true);
  add(outside, member, external, "MEMBER");
  std::string channel = create_room(member, "general");
  std::string dm = dm_with(member, member2);
  // The reusable empty thread stays out of the lists until it has a message.
  NewRoom landing;
  landing.workspace_id = workspace_id;
  landing.name = "Untitled New Thread";
  landing.created_by = member.id;
  landing.type = std::string(kLandingThreadType);
  std::string landing_id = store().create(landing).id;

  json::object l = layout(member);
  EXPECT_EQ(l.at("workspace_type"), "TEAM");
  std::vector<std::string> keys;
  for (const auto& s : l.at("sections").as_array()) {
    keys.emplace_back(s.at("system_key").as_string());
    EXPECT_EQ(s.at("is_system"), true);
    EXPECT_EQ(s.at("is_collapsed"), false);
  }
  // With no user changes yet, sections follow their first-use display order.
  EXPECT_EQ(keys, (std::vector<std::string>{"starred", "private_threads", "shared_threads",
                                            "external_threads", "channels", "dms", "external_dms",
                                            "archives"}));
  using Ids = std::vector<std::string>;
  auto f = filed(member);
  EXPECT_EQ(f["private_threads"], Ids{solo});
  EXPECT_EQ(f["shared_threads"], Ids{shared});
  EXPECT_EQ(f["external_threads"], Ids{outside});
  EXPECT_EQ(f["channels"], Ids{channel});
  EXPECT_EQ(f["dms"], Ids{dm});
  EXPECT_TRUE(f["starred"].empty());

  // Starring moves the room, keeps its own section on the record, and only for this user.
  events.clear();  // what making the rooms announced is not under test here
  ASSERT_EQ(prefer(member, solo, "starred").status, 200);
  ASSERT_EQ(prefer(member, dm, "archives").status, 200);
  f = filed(member);
  EXPECT_EQ(f["starred"], Ids{solo});
  EXPECT_TRUE(f["private_threads"].empty());
  EXPECT_EQ(f["archives"], Ids{dm});
  EXPECT_TRUE(f["dms"].empty());
  // Index 0 is the Starred section and solo is its only room, so this reads the starred record.
  auto starred = layout(member).at("sections").as_array()[0].at("channels").as_array()[0];
  EXPECT_EQ(starred.at("system_key"), "starred");
  EXPECT_EQ(starred.at("original_system_key"), "private_threads");
  // member2 is in the DM too, but preferences are per user, so it stays in member2's dms section.
  EXPECT_EQ(filed(member2)["dms"], Ids{dm});
  // Starring the thread announces only channel_layout_changed; archiving the DM adds dms_changed
  // after it.
  EXPECT_EQ(events, (std::vector<std::string>{
                        member.id + " channel_layout_changed " + workspace_id,
                        member.id + " channel_layout_changed " + workspace_id,
                        member.id + " dms_changed " + workspace_id,
                    }));

  // "none" deletes the preference, so the room returns to its natural section.
  ASSERT_EQ(prefer(member, solo, "none").status, 200);
  EXPECT_EQ(filed(member)["private_threads"], Ids{solo});
  // Checked in every section, Starred and Archives included.
  for (const auto& [key, rooms] : filed(member)) {
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), landing_id), 0) << key;
  }
}

TEST_F(ChannelLayoutWire, RefusesPreferencesOutsideTheUsersRooms) {
  std::string room = create_room(owner, "Board", true);
  struct Case {
    const Person* who;
    std::string section;
    std::string ws;
    int status;
  };
  // other_room is paired with other_ws below; the expected 404 is the answer for a room outside
  // the workspace named in the path.
  std::string other_ws =
      directory(services()).workspaces().create_workspace("Other", workspaces::kTeam, member.id).id;
  std::string other_room = create_room(member, "x", true);
  events.clear();
  const Case cases[] = {
      {&owner, "pinned", "", 400},      // not a section
      {&member, "starred", "", 403},    // not in the room
      {&outsider, "starred", "", 403},  // not in the workspace
      {&member, "starred", other_ws, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section + " " + c.who->email);
    HttpResult r = prefer(*c.who, c.ws == other_ws ? other_room : room, c.section, c.ws);
    EXPECT_EQ(r.status, c.status) << r.body;
  }
  // No refused request reaches announce.
  EXPECT_TRUE(events.empty());
}

TEST_F(ChannelLayoutWire, SectionChangesStickForTheirOwnerOnly) {
  std::string a = create_room(member, "Alpha", true);
  // One second apart, so b is newer and lists first until the user orders the section.
  services().clock.advance(std::chrono::seconds(1));
  std::string b = create_room(member, "Beta", true);
  std::string section = section_id(member, "private_threads");
  EXPECT_EQ(filed(member)["private_threads"], (std::vector<std::string>{b, a}));
  events.clear();

  // channel_ids names a and an id of no room: the unknown id matches nothing, a ranks first and b,
  // unnamed, falls behind it, reversing the default order.
  HttpResult r = send(http::verb::put, "/api/v1/channels_layout/" + workspace_id + "/" + section,
                      member,
                      json::object{{"section_name", "Mine"},
                                   {"is_collapsed", true},
                                   {"channel_ids", json::array{a.c_str(), "not-a-room"}}});
  ASSERT_EQ(r.status, 200) << r.body;
  // Index 1 is private_threads in display order.
  json::object s = layout(member).at("sections").as_array()[1].as_object();
  EXPECT_EQ(s.at("name"), "Mine");
  EXPECT_EQ(s.at("is_collapsed"), true);
  EXPECT_EQ(filed(member)["private_threads"], (std::vector<std::string>{a, b}));
  // A section change announces channel_layout_changed only.
  EXPECT_EQ(events.size(), 1u);

  // The section id is member's, so member2's update finds no section of its own and is a 404.
  EXPECT_EQ(send(http::verb::put, "/api/v1/channels_layout/" + workspace_id + "/" + section,
                 member2, json::object{{"is_collapsed", false}})
                .status,
            404);
  // An empty body changes nothing and is a 400.
  EXPECT_EQ(send(http::verb::put, "/api/v1/channels_layout/" + workspace_id + "/" + section,
                 member, json::object{})
                .status,
            400);
  // channel_ids as a string rather than an array is a 400.
  EXPECT_EQ(send(http::verb::put, "/api/v1/channels_layout/" + workspace_id + "/" + section,
                 member, json::object{{"channel_ids", "a"}})
                .status,
            400);
}

// 23 threads, with the fixture clock moved only every fourth room; at limit 10 the pages hold 10,
// 10 and 3, the first two each having read an eleventh row that yields a cursor.
TEST_F(ChannelLayoutWire, PagesTheThreadListWithoutGapsOrRepeats) {
  std::set<std::string> made;
  for (int i = 0; i < 23; ++i) {
    made.insert(create_room(member, "Room " + std::to_string(i), true));
    if (i % 4 == 0) services().clock.advance(std::chrono::seconds(1));  // ties inside a second
  }
  std::string dm = dm_with(member, member2);
  std::set<std::string> seen;
  std::string cursor;
  int pages = 0;
  for (;;) {
    json::object page = list(member, "/api/v1/channels/threads?filter=all&limit=10" +
                                          (cursor.empty() ? "" : "&cursor=" + cursor));
    ++pages;
    for (const auto& id : ids(page, "channels")) EXPECT_TRUE(seen.insert(id).second) << id;
    if (page.at("next_cursor").is_null()) break;
    cursor = std::string(page.at("next_cursor").as_string());
    // Stops a cursor that never ends the list from looping forever.
    ASSERT_LT(pages, 5);
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(seen, made);  // the DM is not a thread

  // Refused in turn: a cursor that does not decode, a limit of 0, a filter no list knows, and a
  // thread filter sent to the DM list.
  EXPECT_EQ(get("/api/v1/channels/threads?cursor=%%%", member).status, 400);
  EXPECT_EQ(get("/api/v1/channels/threads?limit=0", member).status, 400);
  EXPECT_EQ(get("/api/v1/channels/threads?filter=unread", member).status, 400);
  EXPECT_EQ(get("/api/v1/channels/dms?filter=private", member).status, 400);
}

// Every filter, paged in steps small enough that page ends fall between rooms changed in the
// same second: the pages put together are the layout's records of exactly the rooms the filter
// keeps, newest change first and ties by id, descending; each once, none left out.
TEST_F(ChannelLayoutWire, PagesOfEveryFilterAddUpToTheWholeListAcrossTies) {
  // Four rounds of four rooms: at index 4k a solo thread, 4k+1 shared with member2, 4k+2 with the
  // external user, 4k+3 a channel; then DMs at 16 to 19 with member2, external, admin and guest.
  std::vector<std::string> rooms;
  for (int i = 0; i < 4; ++i) {
    rooms.push_back(create_room(member, "Solo " + std::to_string(i), true));
    std::string shared = create_room(member, "Shared " + std::to_string(i), true);
    add(shared, member, member2, "MEMBER");
    rooms.push_back(shared);
    std::string outside = create_room(member, "Outside " + std::to_string(i), true);
    add(outside, member, external, "MEMBER");
    rooms.push_back(outside);
    rooms.push_back(create_room(member, "channel-" + std::to_string(i)));
    services().clock.advance(std::chrono::seconds(1));
  }
  rooms.push_back(dm_with(member, member2));
  rooms.push_back(dm_with(member, external));
  rooms.push_back(dm_with(member, admin));
  rooms.push_back(dm_with(member, guest));
  // Stars solo 0, shared 1, outside 2 and the DM with member2.
  for (std::size_t i : {0u, 5u, 10u, 16u}) {
    ASSERT_EQ(prefer(member, rooms[i], "starred").status, 200);
  }
  // Archives outside 0, channel 1 and the DM with admin, so each list has rooms in Starred,
  // Archives and natural sections.
  for (std::size_t i : {2u, 7u, 18u}) {
    ASSERT_EQ(prefer(member, rooms[i], "archives").status, 200);
  }
  // Change times stored to the millisecond rarely meet by themselves (never on a slow build):
  // three rooms share each change time, so page ends fall inside runs of equal times.
  const auto base = services().clock.now();
  // i / 3 gives rooms 0 to 2 the base time, 3 to 5 one second later and so on; the 20 rooms take
  // seven times, the last shared by two.
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const auto at = base + std::chrono::seconds(static_cast<long>(i / 3));
    Statement(services().db, "UPDATE rooms SET updated_at = ? WHERE id = ?")
        .bind_all(iso8601(at), rooms[i])
        .run();
  }

  // Everything the user has, as the layout lists it, in the lists' order.
  std::vector<json::object> all;
  // The layout lists every room the user has, starred and archived included; re-sorted newest
  // first with ids descending, it gives the order the pages must follow.
  const json::object whole = layout(member);  // kept alive for the loop (a temporary is not)
  for (const auto& s : whole.at("sections").as_array()) {
    for (const auto& room : s.at("channels").as_array()) all.push_back(room.as_object());
  }
  auto text = [](const json::object& room, const char* key) {
    return std::string(room.at(key).as_string());
  };
  std::sort(all.begin(), all.end(), [&](const json::object& a, const json::object& b) {
    auto ka = std::make_pair(text(a, "updated_on"), text(a, "id"));
    auto kb = std::make_pair(text(b, "updated_on"), text(b, "id"));
    return ka > kb;
  });
  // One record per room: the count matches what was made.
  ASSERT_EQ(all.size(), rooms.size());
  bool ties = false;
  for (std::size_t i = 1; i < all.size(); ++i) {
    ties = ties || text(all[i - 1], "updated_on") == text(all[i], "updated_on");
  }
  // Without equal times the tie-break by id would go untested.
  ASSERT_TRUE(ties) << "the rooms need equal change times for this test";

  struct Case {
    std::string list;  // "threads" or "dms"
    std::string filter;
    // Decides from a layout record whether the filter keeps it, given where it is filed
    // (system_key) and its own section (original_system_key).
    std::function<bool(const std::string& section, const std::string& natural)> keeps;
  };
  auto unarchived = [](const std::string& s) { return s != "archives"; };
  // Natural-section filters ignore Starred, so a starred private thread still counts for
  // "private"; only Archives takes rooms out of them.
  const Case cases[] = {
      {"threads", "all", [&](auto& s, auto&) { return unarchived(s); }},
      {"threads", "private",
       [&](auto& s, auto& n) { return unarchived(s) && n == "private_threads"; }},
      {"threads", "shared",
       [&](auto& s, auto& n) { return unarchived(s) && n == "shared_threads"; }},
      {"threads", "external",
       [&](auto& s, auto& n) { return unarchived(s) && n == "external_threads"; }},
      {"threads", "channels", [&](auto& s, auto& n) { return unarchived(s) && n == "channels"; }},
      {"threads", "starred", [](auto& s, auto&) { return s == "starred"; }},
      {"dms", "all", [&](auto& s, auto&) { return unarchived(s); }},
      {"dms", "external", [&](auto& s, auto& n) { return unarchived(s) && n == "external_dms"; }},
      {"dms", "starred", [](auto& s, auto&) { return s == "starred"; }},
      {"dms", "archived", [](auto& s, auto&) { return s == "archives"; }},
  };
  for (const Case& c : cases) {
    std::vector<json::object> expected;
    for (const auto& room : all) {
      // is_dm picks the list: threads and channels go to one, DMs to the other.
      if (room.at("is_dm").as_bool() == (c.list == "dms") &&
          c.keeps(text(room, "system_key"), text(room, "original_system_key"))) {
        expected.push_back(room);
      }
    }
    // Limits 1, 2 and 3 put page ends inside runs of equal times; 100 holds every list on one
    // page.
    for (int limit : {1, 2, 3, 100}) {
      SCOPED_TRACE(c.list + " " + c.filter + " limit " + std::to_string(limit));
      const char* key = c.list == "dms" ? "dms" : "channels";
      std::vector<json::object> got;
      std::string cursor;
      for (int pages = 0;; ++pages) {
        ASSERT_LT(pages, 40);
        json::object page = list(member, "/api/v1/channels/" + c.list + "?filter=" + c.filter +
                                             "&limit=" + std::to_string(limit) +
                                             (cursor.empty() ? "" : "&cursor=" + cursor));
        const auto& items = page.at(key).as_array();
        // A page is full unless it is the last; a last page is never empty unless the list is.
        if (!page.at("next_cursor").is_null()) {
          EXPECT_EQ(items.size(), static_cast<std::size_t>(limit));
        } else if (!expected.empty()) {
          EXPECT_FALSE(items.empty());
        }
        for (const auto& room : items) got.push_back(room.as_object());
        if (page.at("next_cursor").is_null()) break;
        cursor = std::string(page.at("next_cursor").as_string());
      }
      // Whole records are compared, so each page record must equal the layout's, system_key and
      // original_system_key included.
      EXPECT_EQ(got, expected);
    }
  }
}

TEST_F(ChannelLayoutWire, FiltersListTheRightRoomsOnce) {
  // mine is starred, ours archived, the DM with member2 starred, and the DM with the external user
  // keeps its natural external_dms section.
  std::string mine = create_room(member, "Mine", true);
  std::string ours = create_room(member, "Ours", true);
  add(ours, member, member2, "MEMBER");
  std::string channel = create_room(member, "general");
  std::string dm = dm_with(member, member2);
  std::string dm_out = dm_with(member, external);
  ASSERT_EQ(prefer(member, mine, "starred").status, 200);
  ASSERT_EQ(prefer(member, ours, "archives").status, 200);
  ASSERT_EQ(prefer(member, dm, "starred").status, 200);

  using Ids = std::vector<std::string>;
  auto threads = [&](const std::string& filter) {
    return ids(list(member, "/api/v1/channels/threads?filter=" + filter), "channels");
  };
  auto dms = [&](const std::string& filter) {
    return ids(list(member, "/api/v1/channels/dms?include_preview=true" +
                                (filter.empty() ? "" : "&filter=" + filter)),
               "dms");
  };
  // "private" still lists the starred thread; "shared" is empty because ours is archived.
  EXPECT_EQ(threads("private"), Ids{mine});
  EXPECT_EQ(threads("starred"), Ids{mine});
  EXPECT_EQ(threads("shared"), Ids{});  // archived
  EXPECT_EQ(threads("channels"), Ids{channel});
  auto as_set = [](const Ids& v) { return std::set<std::string>(v.begin(), v.end()); };
  // "all" leaves out the archived thread; order is not checked here, so sets are compared.
  EXPECT_EQ(as_set(threads("all")), (std::set<std::string>{mine, channel}));
  EXPECT_EQ(dms("starred"), Ids{dm});
  EXPECT_EQ(dms("external"), Ids{dm_out});
  EXPECT_EQ(dms("archived"), Ids{});
  // No filter parameter means "all".
  EXPECT_EQ(as_set(dms("")), (std::set<std::string>{dm, dm_out}));

  // The page record shows both where the room is filed and its own section, as the layout does.
  json::object page = list(member, "/api/v1/channels/threads?filter=private");
  const auto& room = page.at("channels").as_array()[0];
  EXPECT_EQ(room.at("system_key"), "starred");
  EXPECT_EQ(room.at("original_system_key"), "private_threads");
}

TEST_F(ChannelLayoutWire, SnapshotsHoldUntilAForcedRefresh) {
  auto post = [&](bool on) {
    return client.send_json(http::verb::post, "/__test/list-snapshots",
                            json::object{{"enabled", on}}, "");
  };
  // Enabling clears kept answers, so the first listing afterwards becomes the snapshot.
  ASSERT_EQ(post(true).status, 200);
  create_room(member, "First", true);
  const std::string path = "/api/v1/channels/threads?filter=all";
  EXPECT_EQ(ids(list(member, path), "channels").size(), 1u);
  create_room(member, "Second", true);
  // The second room exists, but the kept answer still holds one.
  EXPECT_EQ(ids(list(member, path), "channels").size(), 1u);
  // Sent without the list helper, so it carries its own Authorization header; it replaces the kept
  // answer.
  HttpResult forced =
      client.request(http::verb::get, path, "",
                     {{"Authorization", "Bearer " + member.token}, {"X-Force-Refresh", "1"}});
  ASSERT_EQ(forced.status, 200);
  EXPECT_EQ(forced.json().at("channels").as_array().size(), 2u);
  // Unforced requests now get the refreshed answer.
  EXPECT_EQ(ids(list(member, path), "channels").size(), 2u);
  // Switching off also empties the kept answers.
  ASSERT_EQ(post(false).status, 200);
}

}  // namespace
}  // namespace nimbrel::service::rooms::testing
