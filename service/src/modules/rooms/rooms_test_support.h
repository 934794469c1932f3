#pragma once

// Shared by the rooms tests: a running service with one team workspace, a cast of people with
// every workspace role, and short-hands for the rooms requests.

#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "modules/rooms/room_directory.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/workspace_store.h"
#include "testing/test_server.h"

namespace nimbrel::service::rooms::testing {

using service::testing::HttpClient;
using service::testing::HttpResult;
using service::testing::TestServer;

struct Person {
  std::string email;
  std::string name;
  std::string id;
  std::string token;
};

class RoomsFixture : public ::testing::Test {
 protected:
  RoomsFixture() {
    owner = join("olive@acme.test", "Olive Owner");
    admin = join("adam@acme.test", "Adam Admin");
    member = join("mia@acme.test", "Mia Member");
    member2 = join("max@acme.test", "Max Member");
    guest = join("gus@acme.test", "Gus Guest");
    external = join("erin@partner.test", "Erin External");
    outsider = join("otto@elsewhere.test", "Otto Outsider");
    // Nothing is in flight between requests, so the store may be used from the test thread.
    namespace ws = workspaces;
    ws::WorkspaceStore store(services().db, services().clock);
    workspace_id = store.create_workspace("Acme", ws::kTeam, owner.id).id;
    store.put_member(workspace_id, admin.id, ws::kAdmin, ws::kPublic, ws::kActive);
    store.put_member(workspace_id, member.id, ws::kMember, ws::kPublic, ws::kActive);
    store.put_member(workspace_id, member2.id, ws::kMember, ws::kPublic, ws::kActive);
    store.put_member(workspace_id, guest.id, ws::kGuest, ws::kPublic, ws::kActive);
    store.put_member(workspace_id, external.id, ws::kExternalMember, ws::kScoped, ws::kActive);
    for (const Person* p : {&owner, &admin, &member, &member2, &guest, &external}) {
      store.set_active_workspace(p->id, workspace_id);
    }
  }

  Person join(const std::string& email, const std::string& name) {
    Person p;
    p.email = email;
    p.name = name;
    p.token = server.sign_in(email, name);
    p.id = services().users.find_by_email(email)->id;
    return p;
  }

  // A hook that throws is only logged by the service; here it fails the test that set it off.
  void TearDown() override {
    EXPECT_EQ(directory(services()).hook_failures(), 0) << "a room hook threw; see the log";
  }

  Services& services() { return server.app().services(); }
  RoomStore& store() { return directory(services()).store(); }

  HttpResult send(http::verb method, const std::string& path, const Person& who,
                  const json::value& body = nullptr) {
    if (body.is_null()) {
      return client.request(method, path, "", {{"Authorization", "Bearer " + who.token}});
    }
    return client.send_json(method, path, body, who.token);
  }
  HttpResult get(const std::string& path, const Person& who) { return client.get(path, who.token); }

  static std::string room_path(const std::string& room_id, const std::string& tail = "") {
    return "/api/v1/channels/" + room_id + tail;
  }

  // A channel (or thread) made by `creator` over the API; fails the test otherwise.
  std::string create_room(const Person& creator, const std::string& name = "team-product",
                          bool thread = false) {
    HttpResult r = send(http::verb::post, "/api/v1/channels", creator,
                        json::object{{"name", name}, {"message", ""}, {"is_thread", thread}});
    EXPECT_EQ(r.status, 200) << r.body;
    return std::string(r.json().at("channel_id").as_string());
  }

  HttpResult batch_add(const std::string& room_id, const Person& adder, json::array members) {
    return send(http::verb::post, room_path(room_id, "/members/batch"), adder,
                json::object{{"members", std::move(members)}});
  }

  // Adds a workspace member with a room role through the owner's share dialog request.
  void add(const std::string& room_id, const Person& adder, const Person& who,
           const std::string& role) {
    HttpResult r =
        batch_add(room_id, adder,
                  json::array{json::object{{"id", who.id}, {"email", who.email}, {"role", role}}});
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(r.json().at("added_count"), 1) << r.body;
  }

  std::optional<std::string> role_of(const std::string& room_id, const Person& who) {
    auto m = store().member(room_id, who.id);
    return m ? std::optional<std::string>(m->role) : std::nullopt;
  }

  static std::string code_of(const HttpResult& r) {
    auto j = r.json();
    return j.is_object() && j.as_object().contains("code") ? std::string(j.at("code").as_string())
                                                           : "";
  }

  TestServer server;
  HttpClient client{server.port()};
  Person owner, admin, member, member2, guest, external, outsider;
  std::string workspace_id;
};

}  // namespace nimbrel::service::rooms::testing
