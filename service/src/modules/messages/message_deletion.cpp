/*
 * Deletes a message in one transaction and then tells the room. A root with no live replies by
 * people takes its live replies down with it. A root that has such replies is only marked, so it
 * stays in history as deleted. Each removed message also loses its reactions and bookmarks, and
 * events are published only after the commit.
 */
#include "modules/messages/conversation.h"

namespace nimbrel::service::messages {

namespace {

void forget(Database& db, ReactionStore& reactions, std::string_view message_id) {
  reactions.remove_all(message_id);
  Statement(db, "DELETE FROM message_bookmarks WHERE message_id = ?").bind_all(message_id).run();
}

}  // namespace

void Conversation::delete_message(const Message& m) {
  Database& db = services_.db;
  std::vector<std::string> gone;
  {
    Transaction tx(db);
    const bool root = !m.thread_root_id;
    // With a live reply by a person, every reply stays and the root remains visible as deleted.
    if (root && !store_.has_human_replies(m.room_id, m.id)) {
      for (const auto& id : store_.live_reply_ids(m.room_id, m.id)) {
        store_.mark_deleted(id);
        forget(db, reactions_, id);
        gone.push_back(id);
      }
    }
    store_.mark_deleted(m.id);
    forget(db, reactions_, m.id);
    tx.commit();
  }
  for (const auto& id : gone) {
    publish(m.room_id, json::object{{"event", "message_deleted"}, {"message_id", id}});
  }
  publish(m.room_id, json::object{{"event", "message_deleted"}, {"message_id", m.id}});
  if (!m.thread_root_id) return;
  publish_reply_metadata(m.room_id, *m.thread_root_id);
  // The last reply by a person under a deleted root takes the root out of the history too.
  auto root = store_.find(m.room_id, *m.thread_root_id);
  if (root && root->deleted_at && !store_.has_human_replies(m.room_id, root->id)) {
    publish(m.room_id, json::object{{"event", "message_deleted"}, {"message_id", root->id}});
  }
}

}  // namespace nimbrel::service::messages
