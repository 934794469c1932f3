/*
 * Implements the pattern router as a tree of Nodes, one level per path segment. Each node has
 * literal children, at most one parameter child and at most one tail child, plus the routes
 * registered there keyed by method. add, sse and websocket all go through insert, which walks or
 * grows the tree and rejects conflicting names and duplicates at registration. match strips the
 * version segment and percent-decodes each segment. collect then gathers every node the path
 * reaches, in priority order, and match picks the first node that has the requested method; if
 * none does, the methods seen produce a 405.
 */
#include "core/router.h"

#include <stdexcept>

#include "core/url.h"

namespace nimbrel::service {

struct Router::Node {
  // std::less<> lets find take a string_view segment without building a std::string.
  std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
  std::unique_ptr<Node> param;
  std::string param_name;
  std::unique_ptr<Node> tail;
  std::string tail_name;
  std::map<http::verb, Route> routes;
};

namespace {

// Used only for patterns, which are not decoded: "/a/b/" gives {a, b}, "/" gives nothing, and
// "/a//b" gives {a, "", b}.
std::vector<std::string_view> split_segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return out;
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// True for "v" followed by one or more digits: "v1" and "v22" qualify, "v" and "vx" do not.
bool is_version_segment(std::string_view s) {
  if (s.size() < 2 || s[0] != 'v') return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

}  // namespace

Router::Router() : root_(std::make_unique<Node>()) {}
Router::~Router() = default;

// Only the first prefix that matches is examined, and a segment that is not a version breaks out
// and returns the path unchanged. Example: "/api/v1" has no slash after the segment, so the result
// is "/api/".
std::string Router::strip_version(std::string_view raw_path) {
  for (std::string_view prefix : {std::string_view("/api/"), std::string_view("/ws/")}) {
    if (raw_path.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = raw_path.substr(prefix.size());
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (!is_version_segment(segment)) break;
    std::string out(prefix);
    if (slash != std::string_view::npos) out += rest.substr(slash + 1);
    return out;
  }
  return std::string(raw_path);
}

void Router::insert(http::verb method, std::string_view pattern, Route route) {
  auto segments = split_segments(pattern);
  Node* node = root_.get();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::string_view seg = segments[i];
    // Braced segments are parameters; a trailing '*' in the name marks a tail, which must be the
    // last segment.
    if (seg.size() >= 2 && seg.front() == '{' && seg.back() == '}') {
      std::string_view name = seg.substr(1, seg.size() - 2);
      if (!name.empty() && name.back() == '*') {
        if (i + 1 != segments.size()) {
          throw std::logic_error("tail parameter must be last: " + std::string(pattern));
        }
        name.remove_suffix(1);
        if (!node->tail) node->tail = std::make_unique<Node>();
        // One child serves every pattern through this node and its name is stored on the parent,
        // so all such patterns must use the same name at this position.
        if (!node->tail_name.empty() && node->tail_name != name) {
          throw std::logic_error("conflicting tail parameter names at " + std::string(pattern));
        }
        node->tail_name = std::string(name);
        node = node->tail.get();
        // The tail ends the walk, and the routes are stored on the tail node itself.
        break;
      }
      if (!node->param) node->param = std::make_unique<Node>();
      if (!node->param_name.empty() && node->param_name != name) {
        throw std::logic_error("conflicting parameter names at " + std::string(pattern) + " ({" +
                               node->param_name + "} vs {" + std::string(name) + "})");
      }
      node->param_name = std::string(name);
      node = node->param.get();
    } else {
      auto it = node->literals.find(seg);
      if (it == node->literals.end()) {
        it = node->literals.emplace(std::string(seg), std::make_unique<Node>()).first;
      }
      node = it->second.get();
    }
  }
  if (node->routes.count(method)) {
    throw std::logic_error("route registered twice: " + std::string(http::to_string(method)) + " " +
                           std::string(pattern));
  }
  // The stored pattern is the registration text, not the matched path; tests compare against it.
  route.pattern = std::string(pattern);
  node->routes.emplace(method, std::move(route));
}

void Router::add(http::verb method, std::string_view pattern, HttpHandler handler,
                 RouteOptions options) {
  Route r;
  r.kind = RouteKind::http;
  r.http = std::move(handler);
  r.options = options;
  insert(method, pattern, std::move(r));
}

void Router::sse(std::string_view pattern, SseHandler handler, RouteOptions options) {
  Route r;
  r.kind = RouteKind::sse;
  r.sse = std::move(handler);
  r.options = options;
  insert(http::verb::get, pattern, std::move(r));
}

void Router::websocket(std::string_view pattern, WebSocketHandler handler, RouteOptions options) {
  Route r;
  r.kind = RouteKind::websocket;
  r.websocket = std::move(handler);
  r.options = options;
  insert(http::verb::get, pattern, std::move(r));
}

namespace {

struct Candidate {
  const std::map<http::verb, Route>* routes;
  PathParams params;
};

template <typename Node>
void collect(const Node* node, const std::vector<std::string>& segs, std::size_t i,
             PathParams& params, std::vector<Candidate>& out) {
  // A node with routes becomes a candidate only once every segment has been consumed.
  if (i == segs.size() && !node->routes.empty()) out.push_back({&node->routes, params});
  if (i < segs.size()) {
    // Candidates are pushed depth-first, literal before parameter before tail, which is what makes
    // literals win over parameters and parameters over tails in match.
    auto it = node->literals.find(segs[i]);
    if (it != node->literals.end()) collect(it->second.get(), segs, i + 1, params, out);
    // An empty segment never binds a parameter. "/api/channels//" leaves segments api, channels
    // and "", so it matches nothing.
    if (node->param && !segs[i].empty()) {
      params[node->param_name] = segs[i];
      collect(node->param.get(), segs, i + 1, params, out);
      // params is shared down the recursion, so each binding is erased after its branch; a pushed
      // candidate keeps its own copy.
      params.erase(node->param_name);
    }
  }
  // Checked at every depth, even after all segments are used. The tail takes the remaining decoded
  // segments rejoined with '/', possibly none, so "list_dir" and "list_dir/" both bind path to "".
  if (node->tail && !node->tail->routes.empty()) {
    std::string rest;
    for (std::size_t j = i; j < segs.size(); ++j) {
      if (j > i) rest.push_back('/');
      rest += segs[j];
    }
    params[node->tail_name] = std::move(rest);
    out.push_back({&node->tail->routes, params});
    params.erase(node->tail_name);
  }
}

}  // namespace

RouteMatch Router::match(http::verb method, std::string_view raw_path) const {
  RouteMatch m;
  m.path = strip_version(raw_path);
  std::vector<std::string> segs;
  std::string_view p = m.path;
  if (!p.empty() && p.front() == '/') p.remove_prefix(1);
  // One trailing slash is dropped, so "/api/users/" and "/api/users" give the same segments.
  bool trailing = !p.empty() && p.back() == '/';
  if (trailing) p.remove_suffix(1);
  if (!p.empty()) {
    std::size_t start = 0;
    while (true) {
      auto slash = p.find('/', start);
      // Each segment is decoded after splitting, so an encoded slash stays inside its segment:
      // "m%2F2" binds "m/2" to one parameter. A failed decode, as for "%zz" or "%00" in the tests,
      // reports bad_path.
      auto decoded = percent_decode(p.substr(start, slash - start), false);
      if (!decoded) {
        m.status = RouteMatch::Status::bad_path;
        return m;
      }
      segs.push_back(std::move(*decoded));
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
  }
  std::vector<Candidate> candidates;
  PathParams params;
  collect(root_.get(), segs, 0, params, candidates);
  // The first candidate with the method wins. A GET on "/api/channels/landing-dm" skips the
  // DELETE-only literal node and lands on the parameter route.
  for (auto& c : candidates) {
    auto it = c.routes->find(method);
    if (it != c.routes->end()) {
      m.status = RouteMatch::Status::found;
      m.route = &it->second;
      m.params = std::move(c.params);
      // On success, allowed lists only the winning node's methods.
      for (const auto& [verb, route] : *c.routes) m.allowed.push_back(verb);
      return m;
    }
  }
  // Methods from every candidate are gathered for the Allow header and preflights, with repeats
  // when nodes share a verb. Example: POST on ".../landing-dm" lists DELETE twice.
  if (!candidates.empty()) {
    m.status = RouteMatch::Status::method_not_allowed;
    for (auto& c : candidates) {
      for (const auto& [verb, route] : *c.routes) m.allowed.push_back(verb);
    }
  }
  return m;
}

}  // namespace nimbrel::service
