/*
 * Serves two GET routes: message search over the full-text index and room search by name, both
 * limited to rooms the caller is a member of in a workspace where they are active. Small helpers
 * check the query parameters and throw bad_request with an error code on bad input. Message search
 * pages by message id: it fetches one row beyond the limit and, when that row exists, returns the
 * last shown id hex-encoded as next_cursor, which the next request decodes and uses as an upper
 * bound. A Searcher caches room names, types and authors for one request.
 */
#include <map>

#include "core/request_context.h"
#include "core/response.h"
#include "modules/messages/action_routes.h"
#include "modules/workspaces/roles.h"

namespace nimbrel::service::messages {

namespace {

constexpr int64_t kDefaultResults = 20;
constexpr int64_t kMaxResults = 50;
constexpr std::size_t kMaxScopeIds = 10;
// Conversations and people ride along on the first page only, a handful of each.
constexpr int64_t kSideResults = 5;
constexpr int64_t kDefaultRoomResults = 10;
constexpr std::size_t kMaxQueryChars = 200;
constexpr int kSnippetTokens = 24;

// All-whitespace input gives an empty string.
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Accepts 1 to 4 decimal digits and caps the value at kMaxResults, so "9999" gives 50; a missing
// or empty value gives the fallback, while signs, letters or "0" give a 400 with VALIDATION_ERROR.
int64_t limit_of(const RequestContext& ctx, int64_t fallback) {
  auto v = ctx.query_value("limit");
  if (!v || v->empty()) return fallback;
  if (v->size() > 4 || v->find_first_not_of("0123456789") != std::string::npos || *v == "0") {
    throw bad_request("limit must be a positive number", "VALIDATION_ERROR");
  }
  return std::min<int64_t>(std::stoll(*v), kMaxResults);
}

// Only "true" turns a flag on; missing, empty or "false" leave it off, and any other text is
// refused.
bool flag(const RequestContext& ctx, std::string_view key) {
  auto v = ctx.query_value(key);
  if (!v || v->empty() || *v == "false") return false;
  if (*v == "true") return true;
  throw bad_request(std::string(key) + " must be true or false", "VALIDATION_ERROR");
}

// The value goes unchanged into kTypeFilter as ?8, so only the five names listed are let through.
std::optional<std::string> channel_type_of(const RequestContext& ctx) {
  auto v = ctx.query_value("channel_type");
  if (!v || v->empty()) return std::nullopt;
  for (std::string_view t : {"DM", "NON_DM", "CHANNEL", "PRIVATE", "SHARED"}) {
    if (*v == t) return v;
  }
  throw bad_request("channel_type must be DM, NON_DM, CHANNEL, PRIVATE or SHARED",
                    "VALIDATION_ERROR");
}

// Splits a comma-separated value, trimming each piece and dropping empty ones, so "a, ,b" gives
// [a, b]; duplicates are kept and count toward the limit of ten.
std::vector<std::string> id_list(const RequestContext& ctx, std::string_view key) {
  std::vector<std::string> out;
  auto v = ctx.query_value(key);
  if (!v) return out;
  std::string_view rest = *v;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string id = trim(rest.substr(0, comma));
    if (!id.empty()) out.push_back(id);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (out.size() > kMaxScopeIds) {
    throw bad_request(std::string(key) + " takes at most 10 ids", "TOO_MANY_IDS");
  }
  return out;
}

// Builds the JSON array text that the SQL unpacks with json_each.
json::value json_list(const std::vector<std::string>& ids) {
  json::array a;
  for (const auto& id : ids) a.emplace_back(id);
  return a;
}

// The words of the query as quoted FTS5 phrases (so no text can act as query syntax), all
// required, the last one also matching as a prefix while it is being typed.
std::string fts_query(std::string_view q) {
  std::string out;
  std::string_view rest = q;
  while (!rest.empty()) {
    auto start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    auto end = rest.find_first_of(" \t\r\n");
    std::string_view word = rest.substr(0, end);
    if (!out.empty()) out += ' ';
    out += '"';
    for (char ch : word) {
      // A quote inside a word is doubled, so the input say "hi becomes "say" """hi"*.
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  if (!out.empty()) out += '*';
  return out;
}

// A LIKE pattern finding the text anywhere, with its wildcards taken literally.
std::string like_pattern(std::string_view text) {
  std::string out = "%";
  for (char ch : text) {
    // Backslash is the ESCAPE character the queries declare, so "50%_off" becomes %50\%\_off%.
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  out += '%';
  return out;
}

// The cursor is the last message id shown, in hex: opaque to the client, checked when read.
std::string encode_cursor(std::string_view id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes two lowercase hex digits, high half first, so the byte 0x3A becomes "3a".
  for (unsigned char ch : id) {
    out += kHex[ch >> 4];
    out += kHex[ch & 15];
  }
  return out;
}

// Reverses encode_cursor: the text must have even length, at most 64 characters and only lowercase
// hex digits, and must decode to an id rooms::is_message_id accepts; a missing or empty cursor
// means the first page.
std::optional<std::string> decode_cursor(const RequestContext& ctx) {
  auto v = ctx.query_value("cursor");
  if (!v || v->empty()) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string id;
  bool ok = v->size() % 2 == 0 && v->size() <= 64;
  for (std::size_t i = 0; ok && i < v->size(); i += 2) {
    int hi = nibble((*v)[i]), lo = nibble((*v)[i + 1]);
    ok = hi >= 0 && lo >= 0;
    id += static_cast<char>(hi * 16 + lo);
  }
  // A bad pair ends the loop with ok false, and the whole cursor is refused here.
  if (!ok || !rooms::is_message_id(id)) throw bad_request("Invalid cursor", "INVALID_CURSOR");
  return id;
}

// Rooms the person may read: a member of the room and active in its workspace.
constexpr const char* kReadableRooms =
    " JOIN room_members rm ON rm.room_id = r.id AND rm.user_id = ?1"
    " JOIN workspace_members w ON w.workspace_id = r.workspace_id AND w.user_id = ?1"
    " AND w.status = 'ACTIVE'";

// The conversation type filter, ?8 (null for any).
constexpr const char* kTypeFilter =
    " AND (?8 IS NULL OR (?8 = 'DM' AND r.kind = 'direct_message')"
    " OR (?8 = 'NON_DM' AND r.kind <> 'direct_message') OR (?8 = 'CHANNEL' AND r.kind ="
    " 'channel') OR (r.kind = 'thread' AND ((?8 = 'PRIVATE' AND (SELECT COUNT(*) FROM"
    " room_members c WHERE c.room_id = r.id) <= 1) OR (?8 = 'SHARED' AND (SELECT COUNT(*) FROM"
    " room_members c WHERE c.room_id = r.id) > 1))))";

std::string sql(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto part : parts) out.append(part);
  return out;
}

// Turns rooms into search results and caches lookups for one request, so many messages from the
// same room or author cost one lookup each.
class Searcher {
 public:
  Searcher(Conversation& c, const UserRecord& me) : c_(c), me_(me) {}

  // channel_type falls back to "AI_THREAD" when room_json has none; member_count and
  // has_external_member are copied from room_json.
  json::object room_result(const rooms::Room& room) {
    json::object r = c_.rooms().room_json(room, me_.id);
    json::object out{{"result_type", "channel"},
                     {"channel_id", room.id},
                     {"channel_name", display_name(r, room)},
                     {"channel_type", r.contains("channel_type") ? r.at("channel_type")
                                                                 : json::value("AI_THREAD")},
                     {"member_count", r.at("member_count")},
                     {"has_external_member", r.at("is_external")}};
    return out;
  }

  std::string room_name(const std::string& room_id) {
    auto it = names_.find(room_id);
    if (it != names_.end()) return it->second.first;
    // A room that cannot be found is cached with an empty name and type "AI_THREAD", so it is not
    // looked up again.
    std::string name = "", type = "AI_THREAD";
    if (auto room = c_.rooms().find(room_id)) {
      json::object r = c_.rooms().room_json(*room, me_.id);
      name = display_name(r, *room);
      if (const auto* t = r.if_contains("channel_type"); t && t->is_string()) {
        type = std::string(t->as_string());
      }
    }
    names_.emplace(room_id, std::pair{name, type});
    return name;
  }
  std::string room_type(const std::string& room_id) {
    // Called for its caching effect: afterwards names_ holds room_id, so at() finds it.
    room_name(room_id);
    return names_.at(room_id).second;
  }

  const UserRecord* author(const std::string& id) {
    auto it = users_.find(id);
    // A user who is not found is cached as an empty optional and answered with nullptr on every
    // later call.
    if (it == users_.end()) it = users_.emplace(id, c_.services().users.find_by_id(id)).first;
    return it->second ? &*it->second : nullptr;
  }

 private:
  static std::string display_name(const json::object& r, const rooms::Room& room) {
    const json::value* d = r.if_contains("display_name");
    return d && d->is_string() ? std::string(d->as_string()) : room.name;
  }

  Conversation& c_;
  const UserRecord& me_;
  std::map<std::string, std::pair<std::string, std::string>> names_;
  std::map<std::string, std::optional<UserRecord>> users_;
};

// Rooms the caller may read whose name contains q, newest activity first (last message time, else
// creation time), at most limit; an empty q matches every readable room.
std::vector<rooms::Room> matching_rooms(Conversation& c, const UserRecord& me, std::string_view q,
                                        const std::optional<std::string>& type, int64_t limit) {
  Statement s(c.services().db,
              sql({"SELECT r.id FROM rooms r", kReadableRooms,
                   " WHERE r.deleted_at IS NULL AND ?2 = ?2 AND (?3 = '' OR r.name LIKE ?4 ESCAPE"
                   " '\\') AND ?5 = ?5 AND ?6 = ?6 AND ?7 = ?7",
                   kTypeFilter, " ORDER BY COALESCE(r.last_message_at, r.created_at) DESC LIMIT ?9"}));
  // ?2 and ?5 to ?7 are bound to 0 and only compared with themselves, which keeps the numbering in
  // line with kTypeFilter's ?8 and the limit at ?9, the same slots the message query uses.
  s.bind_all(me.id, 0, std::string(q), like_pattern(q), 0, 0, 0, type, limit);
  std::vector<rooms::Room> out;
  while (s.step()) {
    // A row whose room find() does not return is skipped, so fewer than limit rooms can come back.
    if (auto room = c.rooms().find(s.column_text(0))) out.push_back(*room);
  }
  return out;
}

// People in any workspace where both they and the caller are active, matched by name, email or
// handle; DISTINCT keeps someone sharing several workspaces from appearing twice, and an empty
// picture is returned as null.
json::array matching_people(Conversation& c, const UserRecord& me, std::string_view q) {
  Statement s(c.services().db,
              "SELECT DISTINCT u.id, u.name, u.email, u.handle, u.picture FROM users u"
              " JOIN workspace_members w ON w.user_id = u.id AND w.status = 'ACTIVE'"
              " JOIN workspace_members mine ON mine.workspace_id = w.workspace_id AND"
              " mine.user_id = ?1 AND mine.status = 'ACTIVE'"
              " WHERE u.deleted_at IS NULL AND (u.name LIKE ?2 ESCAPE '\\' OR u.email LIKE ?2"
              " ESCAPE '\\' OR u.handle LIKE ?2 ESCAPE '\\') ORDER BY u.name COLLATE NOCASE, u.id"
              " LIMIT ?3");
  s.bind_all(me.id, like_pattern(q), kSideResults);
  json::array out;
  while (s.step()) {
    auto picture = s.column_optional_text(4);
    out.push_back(json::object{{"result_type", "person"},
                               {"user_id", s.column_text(0)},
                               {"name", s.column_text(1)},
                               {"email", s.column_text(2)},
                               {"handle", s.column_optional_text(3).value_or("")},
                               {"picture", picture && !picture->empty() ? json::value(*picture)
                                                                        : json::value()}});
  }
  return out;
}

void register_message_search(Router& router, Conversation& c) {
  router.get("/api/messages/search", [&c](RequestContext& ctx) {
    UserRecord me = ctx.require_user();
    std::string q = trim(ctx.query_value("q").value_or(""));
    // The check counts bytes: 200 × 4 = 800, the most that 200 characters can take in UTF-8.
    if (q.size() > kMaxQueryChars * 4) throw bad_request("The search text is too long", "TOO_LONG");
    const int64_t limit = limit_of(ctx, kDefaultResults);
    auto type = channel_type_of(ctx);
    auto cursor = decode_cursor(ctx);
    std::optional<std::string> room_id;
    if (auto v = ctx.query_value("channel_id"); v && !v->empty()) {
      // The single channel_id and each id in channel_ids must pass require_room_member before any
      // query runs.
      room_id = rooms::require_room_member(c.rooms(), me, *v).room.id;
    }
    auto room_ids = id_list(ctx, "channel_ids");
    for (const auto& id : room_ids) rooms::require_room_member(c.rooms(), me, id);
    auto authors = id_list(ctx, "from");
    // Naming the agent's id in from also matches assistant-role messages through ?7.
    const bool agent_wanted =
        std::find(authors.begin(), authors.end(), std::string(kAgentUserId)) != authors.end();

    json::array results;
    std::optional<std::string> next;
    // Empty text returns no results and a null next_cursor.
    if (!q.empty()) {
      Searcher searcher(c, me);
      // Rooms and people are added only on the first page and only when their flag is true, so a
      // request with a cursor returns messages alone.
      if (!cursor) {
        if (flag(ctx, "include_channel")) {
          for (const auto& room : matching_rooms(c, me, q, type, kSideResults)) {
            results.push_back(searcher.room_result(room));
          }
        }
        if (flag(ctx, "include_people")) {
          for (auto& p : matching_people(c, me, q)) results.push_back(std::move(p));
        }
      }
      // snippet takes column 0 of the index with no highlight marks, an ellipsis where text is cut
      // and at most kSnippetTokens tokens; rows are joined to rooms that are not deleted and that
      // the caller can read.
      Statement s(c.services().db,
                  sql({"SELECT m.id, m.room_id, m.role, m.user_id, m.thread_root_id,"
                       " m.thread_root_preview, m.created_at, snippet(message_search, 0, '', '',"
                       " '…', ",
                       std::to_string(kSnippetTokens),
                       ") FROM message_search JOIN messages m ON m.id = message_search.message_id"
                       " JOIN rooms r ON r.id = m.room_id AND r.deleted_at IS NULL",
                       kReadableRooms,
                       " WHERE message_search MATCH ?2 AND m.deleted_at IS NULL"
                       " AND (?3 IS NULL OR m.id < ?3) AND (?4 IS NULL OR m.room_id = ?4)"
                       " AND (?5 IS NULL OR m.room_id IN (SELECT value FROM json_each(?5)))"
                       " AND (?6 IS NULL OR m.user_id IN (SELECT value FROM json_each(?6))"
                       " OR (?7 = 1 AND m.role = 'assistant'))",
                       kTypeFilter, " ORDER BY m.id DESC LIMIT ?9"}));
      // Unused filters are bound as NULL so their clauses pass, and lists go in as JSON text;
      // asking for limit + 1 rows tells whether another page exists.
      s.bind_all(me.id, fts_query(q), cursor, room_id,
                 room_ids.empty() ? std::nullopt
                                  : std::optional<std::string>(json::serialize(json_list(room_ids))),
                 authors.empty() ? std::nullopt
                                 : std::optional<std::string>(json::serialize(json_list(authors))),
                 agent_wanted, type, limit + 1);
      int64_t n = 0;
      std::string last;
      while (s.step()) {
        // With limit 20, a 21st row ends the loop and next_cursor encodes the 20th id, the last
        // one shown, so the next page starts below it.
        if (++n > limit) {
          next = encode_cursor(last);
          break;
        }
        std::string id = s.column_text(0), room = s.column_text(1), role = s.column_text(2);
        auto user_id = s.column_optional_text(3);
        json::object r{{"result_type", "message"},
                       {"channel_id", room},
                       {"channel_name", searcher.room_name(room)},
                       {"channel_type", searcher.room_type(room)},
                       {"message_id", id},
                       {"thread_root_id", s.column_is_null(4) ? json::value()
                                                              : json::value(s.column_text(4))},
                       {"thread_root_preview", s.column_is_null(5) ? json::value()
                                                                   : json::value(s.column_text(5))},
                       {"snippet", s.column_text(7)},
                       {"created_at", s.column_text(6)}};
        // Assistant messages take the agent's fixed id and name; a user message whose author is
        // not found keeps author_id but gets no name or email.
        if (role == kRoleAssistant) {
          r["author_id"] = kAgentUserId;
          r["author_name"] = "Nimbrel";
        } else if (user_id) {
          r["author_id"] = *user_id;
          if (const UserRecord* u = searcher.author(*user_id)) {
            r["author_name"] = u->name;
            r["author_email"] = u->email;
          }
        }
        results.push_back(std::move(r));
        last = id;
      }
    }
    return json_ok(json::object{{"success", true},
                                {"results", std::move(results)},
                                {"next_cursor", next ? json::value(*next) : json::value()}});
  });
}

void register_room_search(Router& router, Conversation& c) {
  // Returns the full room_json of each match; with an empty q it lists readable rooms up to the
  // limit, 10 by default.
  router.get("/api/channels/search", [&c](RequestContext& ctx) {
    UserRecord me = ctx.require_user();
    std::string q = trim(ctx.query_value("q").value_or(""));
    if (q.size() > kMaxQueryChars * 4) throw bad_request("The search text is too long", "TOO_LONG");
    const int64_t limit = limit_of(ctx, kDefaultRoomResults);
    json::array channels;
    for (const auto& room : matching_rooms(c, me, q, channel_type_of(ctx), limit)) {
      channels.push_back(c.rooms().room_json(room, me.id));
    }
    return json_ok(json::object{{"success", true}, {"channels", std::move(channels)}});
  });
}

}  // namespace

// The handlers capture c by reference, so c must outlive the router.
void register_search_routes(Router& router, Conversation& c) {
  register_message_search(router, c);
  register_room_search(router, c);
}

}  // namespace nimbrel::service::messages
