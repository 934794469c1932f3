/*
 * Creates, under the migration name "message_actions", the tables for reactions, bookmarks and
 * per-thread reply notification levels, plus an FTS5 full-text index of message text. Each index
 * row shares its rowid with its messages row, which is how the triggers find and replace a
 * message's entry. The body is a subquery that joins only the parts whose type is "text", so file
 * references are not searched. The first INSERT indexes the live messages already stored, and the
 * triggers keep the index current from then on.
 */
#include "modules/messages/action_routes.h"

namespace nimbrel::service::messages {

namespace {

// The searchable text of a message row: its text parts joined by spaces.
#define NIMBREL_MESSAGE_TEXT(row)                                                         \
  "(SELECT COALESCE(group_concat(json_extract(p.value, '$.text'), ' '), '') FROM json_each(" \
  row ".content) p WHERE json_extract(p.value, '$.type') = 'text')"

}  // namespace

void migrate_action_tables(Database& db) {
  // The UNIQUE constraints give one reaction per message, emoji and person, and one bookmark per
  // person and message; the bookmark route's INSERT OR IGNORE depends on the second. The tokenizer
  // option 'remove_diacritics 2' lets a search without accents match accented words. The update
  // trigger runs only when content or deleted_at changes. It always drops the old entry and adds a
  // new one only while deleted_at is NULL, so a soft delete removes the message from search, and
  // clearing deleted_at indexes it again.
  migrate(db, "message_actions",
          {
              "CREATE TABLE message_reactions (seq INTEGER PRIMARY KEY, message_id TEXT NOT NULL,"
              " emoji TEXT NOT NULL, user_id TEXT NOT NULL, created_at TEXT NOT NULL,"
              " UNIQUE (message_id, emoji, user_id))",
              "CREATE TABLE message_bookmarks (id TEXT PRIMARY KEY, user_id TEXT NOT NULL,"
              " room_id TEXT NOT NULL, message_id TEXT NOT NULL, created_at TEXT NOT NULL,"
              " UNIQUE (user_id, message_id))",
              "CREATE INDEX message_bookmarks_message ON message_bookmarks (message_id)",
              "CREATE TABLE reply_notification_levels (room_id TEXT NOT NULL,"
              " reply_root_id TEXT NOT NULL, user_id TEXT NOT NULL, level TEXT NOT NULL,"
              " updated_at TEXT NOT NULL, PRIMARY KEY (room_id, reply_root_id, user_id))",
              // The full-text index follows the messages table through triggers, so every way a
              // message is stored (sent, answered, seeded, edited, deleted) keeps it current.
              // Deleted messages leave the index.
              "CREATE VIRTUAL TABLE message_search USING fts5(body, message_id UNINDEXED,"
              " tokenize = 'unicode61 remove_diacritics 2')",
              "INSERT INTO message_search (rowid, body, message_id) SELECT m.rowid, " NIMBREL_MESSAGE_TEXT(
                  "m") ", m.id FROM messages m WHERE m.deleted_at IS NULL",
              "CREATE TRIGGER message_search_insert AFTER INSERT ON messages"
              " WHEN new.deleted_at IS NULL BEGIN"
              " INSERT INTO message_search (rowid, body, message_id) VALUES (new.rowid, " NIMBREL_MESSAGE_TEXT(
                  "new") ", new.id); END",
              "CREATE TRIGGER message_search_update AFTER UPDATE OF content, deleted_at ON messages"
              " BEGIN DELETE FROM message_search WHERE rowid = old.rowid;"
              " INSERT INTO message_search (rowid, body, message_id) SELECT new.rowid, " NIMBREL_MESSAGE_TEXT(
                  "new") ", new.id WHERE new.deleted_at IS NULL; END",
              "CREATE TRIGGER message_search_delete AFTER DELETE ON messages"
              " BEGIN DELETE FROM message_search WHERE rowid = old.rowid; END",
          });
}

#undef NIMBREL_MESSAGE_TEXT

}  // namespace nimbrel::service::messages
