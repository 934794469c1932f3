/*
 * Registers the HTTP routes for acting on room messages: reading edit and delete rights, editing,
 * deleting, reacting and choosing how a thread notifies. Each handler first requires a signed-in
 * user, their room membership and a live message, in that order, then checks the action's rights,
 * writes through the Conversation's stores and publishes an event to the room. Every handler
 * captures the Conversation by reference, so it has to outlive the router's use of them.
 */
#include "modules/messages/action_routes.h"

#include "core/request_context.h"
#include "core/response.h"
#include "modules/rooms/access.h"

namespace nimbrel::service::messages {

namespace {

// Compared with message_text's size(), so the limit counts bytes.
constexpr std::size_t kMaxEditChars = 40'000;
// Limits only new attachments; the number of kept ones is not counted.
constexpr std::size_t kMaxNewAttachments = 20;
constexpr std::string_view kFollowing = "FOLLOWING";
constexpr std::string_view kMuted = "MUTED";

// A live message of the room, or 404.
Message require_message(Conversation& c, const rooms::RoomActor& actor, std::string_view id) {
  // Ids that fail rooms::is_message_id are not looked up; they, unknown ids and soft-deleted
  // messages all give the same 404.
  auto m = rooms::is_message_id(id) ? c.store().find(actor.room.id, id) : std::nullopt;
  if (!m || m->deleted_at) {
    throw not_found("This message does not exist or was deleted", "MESSAGE_NOT_FOUND");
  }
  return *m;
}

// Only a person's own messages can be edited: the agent's answers carry structured parts
// (code, steps, questions) that a plain text edit would flatten.
bool may_edit(const rooms::RoomActor& actor, const Message& m) {
  return m.role == kRoleUser && m.user_id == actor.user.id;
}

// The author deletes their own messages; the one who asked deletes the agent's answer to them;
// room admins and owners delete anything.
bool may_delete(Conversation& c, const rooms::RoomActor& actor, const Message& m) {
  if (rooms::is_admin_or_above(actor.member.role)) return true;
  if (m.role == kRoleUser) return m.user_id == actor.user.id;
  // For a message that is not a user's, the rights follow its triggering message: whoever wrote
  // that may delete it, and one without a triggering message is deletable only by admins and
  // owners.
  if (!m.triggering_message_id) return false;
  auto asked = c.store().find(m.room_id, *m.triggering_message_id);
  return asked && asked->user_id == actor.user.id;
}

std::vector<std::string> string_list(const json::object& body, std::string_view key) {
  std::vector<std::string> out;
  const json::value* v = body.if_contains(key);
  // A missing or null key gives an empty list, so an edit without existing_attachments drops every
  // original attachment.
  if (!v || v->is_null()) return out;
  if (!v->is_array()) throw bad_request(std::string(key) + " must be a list", "VALIDATION_ERROR");
  for (const auto& item : v->as_array()) {
    // Each item must be a non-empty string starting with '/'; one bad item refuses the whole
    // request.
    if (!item.is_string() || item.as_string().empty() || item.as_string()[0] != '/') {
      throw bad_request(std::string(key) + " must be paths starting with /", "VALIDATION_ERROR");
    }
    out.emplace_back(item.as_string());
  }
  return out;
}

bool part_matches(const json::object& part, std::string_view path) {
  for (std::string_view key : {"attachment_id", "storage_path"}) {
    const json::value* v = part.if_contains(key);
    if (!v || !v->is_string()) continue;
    std::string_view s = v->as_string();
    // A path matches with or without its leading slash: "/files/a.png" matches a stored
    // "/files/a.png" or "files/a.png".
    if (s == path || (!path.empty() && path.substr(1) == s)) return true;
  }
  return false;
}

// The edited content: the new text, the original's parts that are neither text nor files, the
// kept attachments with all their original fields, then the new attachments. Kept paths that do
// not name one of the message's attachments are ignored, so an edit cannot reach other files.
json::array edited_content(const Message& m, const std::string& text,
                           const std::vector<std::string>& kept,
                           const std::vector<std::string>& added) {
  json::array content;
  // A text of only spaces, tabs and line breaks adds no text part.
  if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
    content.push_back(json::object{{"type", "text"}, {"text", text}});
  }
  // Every original text part is dropped, since the new text replaces them; the other parts are
  // visited in their original order, so kept attachments and non-file parts stay interleaved as
  // they were.
  for (const auto& part : m.content) {
    if (!part.is_object()) continue;
    const auto& o = part.as_object();
    const json::value* type = o.if_contains("type");
    const bool is_text = type && *type == "text";
    const bool is_attachment = o.contains("attachment_id") || o.contains("storage_path");
    if (is_text) continue;
    if (!is_attachment) {
      content.push_back(part);
      continue;
    }
    // The break adds a kept part once even if several kept paths match it.
    for (const auto& path : kept) {
      if (part_matches(o, path)) {
        content.push_back(part);
        break;
      }
    }
  }
  // New files go last, each built by file_reference from its path.
  for (const auto& path : added) content.push_back(file_reference(path));
  return content;
}

// An explicit row for this room, root and user wins; otherwise the root's author follows, anyone
// with a live reply in the thread follows, and everyone else is muted.
std::string notification_level(Database& db, const rooms::RoomActor& actor, const Message& root) {
  Statement q(db,
              "SELECT level FROM reply_notification_levels WHERE room_id = ? AND reply_root_id = ?"
              " AND user_id = ?");
  q.bind_all(actor.room.id, root.id, actor.user.id);
  if (q.step()) return q.column_text(0);
  // Without a choice of their own, people follow the threads they started or replied in.
  if (root.user_id == actor.user.id) return std::string(kFollowing);
  Statement r(db,
              "SELECT 1 FROM messages WHERE room_id = ? AND thread_root_id = ? AND user_id = ?"
              " AND deleted_at IS NULL LIMIT 1");
  r.bind_all(actor.room.id, root.id, actor.user.id);
  return std::string(r.step() ? kFollowing : kMuted);
}

void register_edit_routes(Router& router, Conversation& c) {
  router.get("/api/messages/{room_id}/messages/{message_id}/permissions",
             [&c](RequestContext& ctx) {
               UserRecord user = ctx.require_user();
               auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
               // Both flags come from the same may_edit and may_delete checks the edit and delete
               // routes use.
               Message m = require_message(c, actor, ctx.param("message_id"));
               return json_ok(json::object{{"success", true},
                                           {"can_edit", may_edit(actor, m)},
                                           {"can_delete", may_delete(c, actor, m)}});
             });

  router.patch("/api/messages/{room_id}/edit/{message_id}", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    Message m = require_message(c, actor, ctx.param("message_id"));
    // Authorship is checked before the posting block, and both before the body is read, so a
    // refused edit never parses its JSON.
    if (!may_edit(actor, m)) {
      throw forbidden("Only the author can edit this message", "NOT_MESSAGE_AUTHOR");
    }
    if (!c.rooms().can_post(actor.room.id, user.id)) {
      throw forbidden("You cannot post in this workspace", "POSTING_BLOCKED");
    }
    json::object in = ctx.json_object();
    // A missing message_text counts as empty, leaving a content of only kept parts and new files.
    std::string text = optional_string(in, "message_text").value_or("");
    if (text.size() > kMaxEditChars) throw bad_request("The message is too long", "TOO_LONG");
    auto kept = string_list(in, "existing_attachments");
    auto added = string_list(in, "file_paths");
    if (added.size() > kMaxNewAttachments) throw bad_request("Too many attachments", "VALIDATION_ERROR");
    json::array content = edited_content(m, text, kept, added);
    // Empty after assembly means, for example, blank text, no matching kept attachments, no new
    // files and no other original parts.
    if (content.empty()) throw bad_request("The message is empty", "EMPTY_MESSAGE");
    // The same timestamp is stored, published to the room and returned, so every client sees one
    // edited_at.
    std::string at = c.now_iso();
    c.store().set_content(m.id, content, at);
    c.publish(m.room_id, json::object{{"event", "message_edited"},
                                      {"message_id", m.id},
                                      {"content", content},
                                      {"edited_at", at}});
    return rooms::success({{"edited_at", at}});
  });

  router.del("/api/messages/{room_id}/delete", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    // The id comes from the query string; an absent value becomes an empty id passed to
    // require_message.
    Message m = require_message(c, actor, ctx.query_value("message_id").value_or(""));
    if (!may_delete(c, actor, m)) {
      throw forbidden("You cannot delete this message", "NOT_ALLOWED_TO_DELETE");
    }
    c.delete_message(m);
    return rooms::success();
  });
}

void register_reaction_routes(Router& router, Conversation& c) {
  router.post("/api/messages/{room_id}/{message_id}/reactions", [&c](RequestContext& ctx) {
    UserRecord user = ctx.require_user();
    auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
    Message m = require_message(c, actor, ctx.param("message_id"));
    json::object in = ctx.json_object();
    std::string emoji = require_string(in, "emoji");
    std::string action = optional_string(in, "action").value_or("add");
    if (!is_valid_emoji(emoji)) throw bad_request("Not an emoji", "INVALID_EMOJI");
    ReactionStore& reactions = c.reactions();
    bool changed = false;
    if (action == "add") {
      // The distinct-emoji limit applies only to an emoji not yet on the message, so a message at
      // the limit still takes more of its existing emojis.
      if (!reactions.has_emoji(m.id, emoji) &&
          reactions.distinct_emojis(m.id) >= kMaxDistinctEmojis) {
        throw bad_request("This message has too many different reactions", "TOO_MANY_REACTIONS");
      }
      changed = reactions.add(m.id, emoji, user.id, c.now_iso());
    } else if (action == "remove") {
      changed = reactions.remove(m.id, emoji, user.id);
    } else {
      throw bad_request("action must be add or remove", "VALIDATION_ERROR");
    }
    // The map is read after the change and returned even when nothing changed; events and
    // notifications need a change.
    json::object map = reactions.map(m.id);
    if (changed) {
      c.publish(m.room_id, json::object{{"event", "reaction_update"},
                                        {"message_id", m.id},
                                        {"reactions", map}});
      // Only an add that changed something notifies, and only for a message with a user_id, never
      // the reacting user about their own message.
      if (action == "add" && m.user_id && *m.user_id != user.id) {
        c.services().notify(NotificationDraft{
            .user_id = *m.user_id,
            .type = "REACTION",
            .workspace_id = actor.room.workspace_id,
            .entity_id = actor.room.id,
            .entity_type = "channel",
            .actor_id = "user:" + user.id,
            .meta = json::object{{"message_id", m.id},
                                 {"emoji", emoji},
                                 {"reactor_name", user.name},
                                 {"channel_name", actor.room.name},
                                 {"preview", preview_of(m.content, 120)},
                                 {"thread_root_id", m.thread_root_id ? json::value(*m.thread_root_id)
                                                                     : json::value()}}});
      }
    }
    return rooms::success({{"reactions", std::move(map)}});
  });
}

void register_follow_routes(Router& router, Conversation& c) {
  router.patch("/api/channels/{room_id}/replies/{reply_root_id}/notification",
               [&c](RequestContext& ctx) {
                 UserRecord user = ctx.require_user();
                 auto actor = rooms::require_room_member(c.rooms(), user, ctx.param("room_id"));
                 Message root = require_message(c, actor, ctx.param("reply_root_id"));
                 // Replies carry a thread_root_id, so only a message without one can hold a
                 // thread's level.
                 if (root.thread_root_id) {
                   throw bad_request("Only a thread's first message has replies", "NOT_A_THREAD_ROOT");
                 }
                 std::string level = require_string(ctx.json_object(), "notification_level");
                 if (level != kFollowing && level != kMuted) {
                   throw bad_request("notification_level must be FOLLOWING or MUTED",
                                     "VALIDATION_ERROR");
                 }
                 // Upsert on room, root and user: a second choice replaces the first level and its
                 // updated_at.
                 Statement q(c.services().db,
                             "INSERT INTO reply_notification_levels (room_id, reply_root_id, user_id,"
                             " level, updated_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (room_id,"
                             " reply_root_id, user_id) DO UPDATE SET level = excluded.level,"
                             " updated_at = excluded.updated_at");
                 q.bind_all(actor.room.id, root.id, user.id, level, c.now_iso());
                 q.run();
                 return rooms::success({{"notification_level", level}});
               });
}

}  // namespace

// Exposes the same rule as notification_level, reading from the Conversation's services database.
std::string reply_notification_level(Conversation& c, const rooms::RoomActor& actor,
                                     const Message& root) {
  return notification_level(c.services().db, actor, root);
}

void register_action_routes(Router& router, Conversation& c) {
  register_edit_routes(router, c);
  register_reaction_routes(router, c);
  register_follow_routes(router, c);
}

}  // namespace nimbrel::service::messages
