/*
 * Runs Router against a fixed table of routes covering literals, parameters, a tail and a
 * WebSocket route. It checks which pattern each path reaches and which decoded parameters it
 * binds. Further tests check the method-not-allowed and bad-encoding statuses and the registration
 * errors that insert throws.
 */
#include "core/router.h"

#include <gtest/gtest.h>

namespace nimbrel::service {
namespace {

// Handlers are never invoked in these tests; matches are identified through Route::pattern
// instead.
Response tag(std::string name) {
  Response r;
  r.body = std::move(name);
  return r;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto add = [&](http::verb v, std::string p) {
      // p is captured by copy because it is a parameter of add and ends when add returns.
      router.add(v, p, [p](RequestContext&) { return tag(p); });
    };
    add(http::verb::delete_, "/api/channels/landing-dm");
    add(http::verb::delete_, "/api/channels/{room_id}");
    add(http::verb::get, "/api/channels/{room_id}");
    add(http::verb::get, "/api/messages/{room_id}/history");
    add(http::verb::get, "/api/messages/{room_id}/{message_id}");
    add(http::verb::get, "/api/fs/{room_id}/list_dir/{path*}");
    add(http::verb::get, "/api/users");
    // Registration drops the pattern's trailing slash, so this route matches both "/ws/gateway/"
    // and "/ws/gateway".
    router.websocket(
        "/ws/gateway/",
        [](RequestContext&, WebSocketUpgrade&) -> asio::awaitable<void> { co_return; });
  }
  Router router;
};

TEST_F(RouterTest, MatchesPatternsWithPriorityAndVersioning) {
  struct Case {
    http::verb method;
    std::string path;
    std::string pattern;  // empty: no match
    std::map<std::string, std::string, std::less<>> params;
  };
  // Expected parameters are decoded values, so "b%20c" in the tail becomes "b c".
  // "/api/v1/v1/users" fails because only the first v1 is removed, and no literal v1 follows
  // "/api/".
  const std::vector<Case> cases = {
      {http::verb::delete_, "/api/channels/landing-dm", "/api/channels/landing-dm", {}},
      {http::verb::delete_, "/api/v1/channels/landing-dm", "/api/channels/landing-dm", {}},
      {http::verb::delete_, "/api/channels/abc", "/api/channels/{room_id}", {{"room_id", "abc"}}},
      // Literal exists only for DELETE: GET falls through to the parameter route.
      {http::verb::get,
       "/api/channels/landing-dm",
       "/api/channels/{room_id}",
       {{"room_id", "landing-dm"}}},
      {http::verb::get,
       "/api/messages/r1/history",
       "/api/messages/{room_id}/history",
       {{"room_id", "r1"}}},
      {http::verb::get,
       "/api/v2/messages/r1/m%2F2",
       "/api/messages/{room_id}/{message_id}",
       {{"room_id", "r1"}, {"message_id", "m/2"}}},
      {http::verb::get,
       "/api/fs/r/list_dir/",
       "/api/fs/{room_id}/list_dir/{path*}",
       {{"room_id", "r"}, {"path", ""}}},
      {http::verb::get,
       "/api/fs/r/list_dir",
       "/api/fs/{room_id}/list_dir/{path*}",
       {{"room_id", "r"}, {"path", ""}}},
      {http::verb::get,
       "/api/v1/fs/r/list_dir/a/b%20c/d.txt",
       "/api/fs/{room_id}/list_dir/{path*}",
       {{"room_id", "r"}, {"path", "a/b c/d.txt"}}},
      {http::verb::get, "/api/users/", "/api/users", {}},
      {http::verb::get, "/ws/v1/gateway/", "/ws/gateway/", {}},
      {http::verb::get, "/ws/gateway", "/ws/gateway/", {}},
      // "vx" is not a version segment, and only one is removed.
      {http::verb::get, "/api/vx/users", "", {}},
      {http::verb::get, "/api/v1/v1/users", "", {}},
      {http::verb::get, "/api/channels//", "", {}},
      {http::verb::get, "/nope", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RouteMatch m = router.match(c.method, c.path);
    if (c.pattern.empty()) {
      // Unmatched paths must be not_found rather than method_not_allowed, so no node with routes
      // may be reachable for them.
      EXPECT_EQ(m.status, RouteMatch::Status::not_found);
      continue;
    }
    ASSERT_EQ(m.status, RouteMatch::Status::found);
    EXPECT_EQ(m.route->pattern, c.pattern);
    EXPECT_EQ(m.params, c.params);
  }
}

TEST_F(RouterTest, ReportsMethodNotAllowedAndBadEncoding) {
  RouteMatch m = router.match(http::verb::post, "/api/channels/abc");
  EXPECT_EQ(m.status, RouteMatch::Status::method_not_allowed);
  // POST on "abc" reaches only the {room_id} node, whose methods are DELETE and GET, hence two
  // allowed verbs.
  EXPECT_EQ(m.allowed.size(), 2u);
  EXPECT_EQ(router.match(http::verb::get, "/api/channels/%zz").status,
            RouteMatch::Status::bad_path);
  EXPECT_EQ(router.match(http::verb::get, "/api/channels/a%00").status,
            RouteMatch::Status::bad_path);
}

TEST(RouterRegistration, RejectsDuplicatesAndMisplacedTails) {
  Router r;
  r.get("/a/{x}", [](RequestContext&) { return Response{}; });
  // The same method on the same pattern is a duplicate.
  EXPECT_THROW(r.get("/a/{x}", [](RequestContext&) { return Response{}; }), std::logic_error);
  // {y} would share the parameter node already named x, so the name conflict throws even though
  // the full pattern differs.
  EXPECT_THROW(r.get("/a/{y}/z", [](RequestContext&) { return Response{}; }), std::logic_error);
  // A tail followed by another segment throws.
  EXPECT_THROW(r.get("/b/{rest*}/c", [](RequestContext&) { return Response{}; }), std::logic_error);
}

}  // namespace
}  // namespace nimbrel::service
