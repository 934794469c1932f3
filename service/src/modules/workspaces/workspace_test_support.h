/*
 * Gives each workspace test its own running TestServer with five signed-in people, one team
 * workspace named "Acme" and helpers for sending authenticated requests. The constructor signs
 * everyone in through join, then writes the workspace and memberships directly through a
 * WorkspaceStore over the server's database and clock, so every test starts from the same state
 * without going through the routes. The owner, admin, member and scoped guest are active in Acme
 * with it set as their active workspace; the outsider is given no row there. Tests then act
 * through send, post and get, and check results through services() or a fresh store.
 */
#pragma once

// Shared by the workspace tests: a running service with one team workspace and a cast of people.

#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "modules/workspaces/roles.h"
#include "modules/workspaces/workspace_store.h"
#include "testing/test_server.h"

namespace nimbrel::service::workspaces::testing {

using service::testing::HttpClient;
using service::testing::HttpResult;
using service::testing::TestServer;

// A signed-in test user: the e-mail they signed in with, their user id and the bearer token put on
// their requests.
struct Person {
  std::string email;
  std::string id;
  std::string token;
};

class TeamFixture : public ::testing::Test {
 protected:
  TeamFixture() {
    owner = join("olive@acme.test", "Olive Owner");
    admin = join("adam@acme.test", "Adam Admin");
    member = join("mia@acme.test", "Mia Member");
    scoped = join("scott@partner.test", "Scott Scoped");
    outsider = join("otto@elsewhere.test", "Otto Outsider");
    // Nothing is in flight between requests, so the store may be used from the test thread.
    WorkspaceStore store(server.app().services().db, server.app().services().clock);
    // create_workspace makes the owner's membership itself, so only the other three are added with
    // put_member; scoped is an external guest with scoped visibility, which the visibility and
    // permission tests rely on.
    workspace_id = store.create_workspace("Acme", kTeam, owner.id).id;
    store.put_member(workspace_id, admin.id, kAdmin, kPublic, kActive);
    store.put_member(workspace_id, member.id, kMember, kPublic, kActive);
    store.put_member(workspace_id, scoped.id, kExternalGuest, kScoped, kActive);
    // Setting Acme as active lets the "/active_workspace" routes resolve to it for these four; the
    // outsider is left without it.
    for (const Person* p : {&owner, &admin, &member, &scoped}) {
      store.set_active_workspace(p->id, workspace_id);
    }
  }

  // Signs the person in under the given display name and reads their id back by e-mail; the
  // find_by_email result is dereferenced unchecked, so sign_in must already have created the user.
  Person join(const std::string& email, const std::string& name) {
    Person p;
    p.email = email;
    p.token = server.sign_in(email, name);
    p.id = server.app().services().users.find_by_email(email)->id;
    return p;
  }

  Services& services() { return server.app().services(); }

  HttpResult send(http::verb method, const std::string& path, const Person& who,
                  const json::value& body) {
    return client.send_json(method, path, body, who.token);
  }
  // A null body, the default, sends an empty POST carrying only the Authorization header, for
  // routes that take no body; any other body goes out as JSON through send.
  HttpResult post(const std::string& path, const Person& who, const json::value& body = {}) {
    if (body.is_null()) {
      return client.request(http::verb::post, path, "", {{"Authorization", "Bearer " + who.token}});
    }
    return send(http::verb::post, path, who, body);
  }
  HttpResult get(const std::string& path, const Person& who) { return client.get(path, who.token); }

  // For example, member_path(admin, "/block") gives "/api/v1/users/workspaces/<workspace
  // id>/members/<admin id>/block".
  std::string member_path(const Person& target, const std::string& tail = "") const {
    return "/api/v1/users/workspaces/" + workspace_id + "/members/" + target.id + tail;
  }

  TestServer server;
  // Declared after server, so server is already constructed when port() is read here.
  HttpClient client{server.port()};
  Person owner, admin, member, scoped, outsider;
  std::string workspace_id;
};

}  // namespace nimbrel::service::workspaces::testing
