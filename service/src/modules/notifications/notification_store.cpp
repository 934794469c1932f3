#include "modules/notifications/notification_store.h"

#include <array>

#include "core/ids.h"

namespace nimbrel::service::notifications {

namespace {

constexpr std::array<std::string_view, 8> kTypes = {
    kWorkspaceInvitation, kMention, kNewMessage, kAddedToChannel,
    kThreadReply,         kReaction, kJobCompleted, kJobFailed};

constexpr std::string_view kColumns =
    "id, type, entity_id, entity_type, title, message, created_at, is_read, user_id, meta,"
    " workspace_id";

json::object record_from(const Statement& q) {
  json::object r;
  r["id"] = q.column_text(0);
  r["type"] = q.column_text(1);
  r["entity_id"] = q.column_text(2);
  r["entity_type"] = q.column_text(3);
  r["title"] = q.column_text(4);
  r["message"] = q.column_text(5);
  r["created_at"] = q.column_text(6);
  r["is_read"] = q.column_int(7) != 0;
  r["user_id"] = q.column_text(8);
  json::value meta = json::parse(q.column_text(9));
  r["meta"] = meta.is_object() ? meta.as_object() : json::object{};
  r["workspace_id"] = q.column_text(10);
  return r;
}

std::string sql(std::string_view head, std::string_view tail) {
  std::string s(head);
  s += kColumns;
  s += tail;
  return s;
}

void add_count(json::object& map, const std::string& key, int64_t n) {
  if (n <= 0) return;
  auto it = map.find(key);
  map[key] = (it == map.end() ? 0 : it->value().as_int64()) + n;
}

}  // namespace

bool is_notification_type(std::string_view type) {
  for (auto t : kTypes) {
    if (t == type) return true;
  }
  return false;
}

NotificationStore::NotificationStore(Database& db, Clock& clock) : db_(db), clock_(clock) {
  migrate(db_, "notifications",
          {
              "CREATE TABLE notifications ("
              " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
              " id TEXT NOT NULL UNIQUE,"
              " user_id TEXT NOT NULL,"
              " type TEXT NOT NULL,"
              " workspace_id TEXT NOT NULL,"
              " entity_id TEXT NOT NULL,"
              " entity_type TEXT NOT NULL,"
              " actor_id TEXT NOT NULL,"
              " title TEXT NOT NULL,"
              " message TEXT NOT NULL,"
              " meta TEXT NOT NULL,"
              " is_read INTEGER NOT NULL DEFAULT 0,"
              " created_at TEXT NOT NULL)",
              "CREATE INDEX notifications_user ON notifications(user_id, seq)",
              "CREATE INDEX notifications_unread ON notifications(user_id, entity_id)"
              " WHERE is_read = 0",
          });
}

json::object NotificationStore::insert(const NotificationDraft& d, std::string_view title,
                                       std::string_view message, std::optional<TimePoint> at) {
  std::string id = new_uuid();
  Statement(db_,
            "INSERT INTO notifications(id, user_id, type, workspace_id, entity_id, entity_type,"
            " actor_id, title, message, meta, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)")
      .bind_all(id, d.user_id, d.type, d.workspace_id, d.entity_id, d.entity_type, d.actor_id,
                title, message, json::serialize(d.meta), iso8601(at.value_or(clock_.now())))
      .run();
  Statement q(db_, sql("SELECT ", " FROM notifications WHERE id = ?"));
  q.bind(1, id);
  q.step();
  return record_from(q);
}

FeedPage NotificationStore::page(std::string_view user_id, const FeedQuery& query) {
  // The type filter is one bound text (",A,B,") so the statement stays constant.
  std::string types;
  if (!query.types.empty()) {
    types = ",";
    for (const auto& t : query.types) types += t + ",";
  }
  Statement q(db_, sql("SELECT ",
                       " FROM notifications WHERE user_id = ?1"
                       " AND (?2 = '' OR instr(?2, ',' || type || ',') > 0)"
                       " AND (?3 < 0 OR is_read = ?3)"
                       " ORDER BY seq DESC LIMIT ?4 OFFSET ?5"));
  q.bind_all(user_id, types, query.is_read ? int64_t{*query.is_read ? 1 : 0} : int64_t{-1},
             query.limit + 1, query.offset);
  FeedPage page;
  while (q.step()) {
    if (static_cast<int64_t>(page.notifications.size()) == query.limit) {
      page.next_offset = query.offset + query.limit;
      break;
    }
    page.notifications.emplace_back(record_from(q));
  }
  return page;
}

bool NotificationStore::mark_read(std::string_view user_id, std::string_view id) {
  Statement(db_, "UPDATE notifications SET is_read = 1 WHERE user_id = ? AND id = ?")
      .bind_all(user_id, id)
      .run();
  if (db_.changes() > 0) return true;
  Statement q(db_, "SELECT 1 FROM notifications WHERE user_id = ? AND id = ?");
  q.bind_all(user_id, id);
  return q.step();
}

int64_t NotificationStore::mark_all_read(std::string_view user_id,
                                         const std::optional<std::string>& room_id) {
  Statement(db_,
            "UPDATE notifications SET is_read = 1 WHERE user_id = ?1 AND is_read = 0"
            " AND (?2 IS NULL OR entity_id = ?2)")
      .bind_all(user_id, room_id)
      .run();
  return db_.changes();
}

bool NotificationStore::remove(std::string_view user_id, std::string_view id) {
  Statement(db_, "DELETE FROM notifications WHERE user_id = ? AND id = ?").bind_all(user_id, id).run();
  return db_.changes() > 0;
}

int64_t NotificationStore::remove_read(std::string_view user_id,
                                       const std::optional<std::string>& workspace_id) {
  Statement(db_,
            "DELETE FROM notifications WHERE user_id = ?1 AND is_read = 1"
            " AND (?2 IS NULL OR workspace_id = ?2)")
      .bind_all(user_id, workspace_id)
      .run();
  return db_.changes();
}

json::object NotificationStore::unread_summary(std::string_view user_id) {
  json::object by_room, msgs_by_room, mentions_by_room;
  int64_t global = 0, dm_msgs = 0, room_msgs = 0, room_mentions = 0;

  // Unread notifications, per room they are about (invitations are about a workspace and count
  // only globally).
  Statement n(db_,
              "SELECT n.entity_id, n.entity_type, n.type, r.kind, COUNT(*) FROM notifications n"
              " LEFT JOIN rooms r ON r.id = n.entity_id"
              " WHERE n.user_id = ? AND n.is_read = 0 GROUP BY n.entity_id, n.type");
  n.bind(1, user_id);
  while (n.step()) {
    std::string entity = n.column_text(0);
    std::string type = n.column_text(2);
    std::optional<std::string> kind = n.column_optional_text(3);
    int64_t count = n.column_int(4);
    global += count;
    if (!kind) continue;
    add_count(by_room, entity, count);
    if (type == kMention) {
      add_count(mentions_by_room, entity, count);
      if (*kind != "direct_message") room_mentions += count;
    }
  }

  // Unread messages by the member's read marker: other people's and the agent's messages at the
  // room's own level (replies count in their threads), since the member joined.
  Statement m(db_,
              "SELECT r.id, r.kind, COUNT(m.id) FROM room_members rm"
              " JOIN rooms r ON r.id = rm.room_id AND r.deleted_at IS NULL"
              " JOIN messages m ON m.room_id = rm.room_id"
              " WHERE rm.user_id = ?1 AND r.kind != 'live' AND m.deleted_at IS NULL"
              " AND (m.thread_root_id IS NULL OR m.is_broadcast = 1)"
              " AND (m.user_id IS NULL OR m.user_id != ?1)"
              " AND m.id > COALESCE(rm.last_read_message_id, '')"
              " AND m.created_at >= rm.joined_at"
              " GROUP BY r.id");
  m.bind(1, user_id);
  while (m.step()) {
    std::string room = m.column_text(0);
    int64_t count = m.column_int(2);
    add_count(msgs_by_room, room, count);
    if (m.column_text(1) == "direct_message") {
      dm_msgs += count;
    } else {
      room_msgs += count;
    }
  }

  json::object s;
  s["unread_count_global"] = global;
  s["unread_by_channel"] = std::move(by_room);
  s["unread_msg_count_by_channel"] = std::move(msgs_by_room);
  s["unread_mention_count_by_channel"] = std::move(mentions_by_room);
  s["unread_dm_msg_count"] = dm_msgs;
  s["unread_thread_msg_count"] = room_msgs;
  s["unread_thread_mention_count"] = room_mentions;
  return s;
}

}  // namespace nimbrel::service::notifications
