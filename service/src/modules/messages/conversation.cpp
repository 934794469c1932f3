/*
 * Turns stored messages into the JSON records clients receive, and sends chat events on a room's
 * stream. post and remove change the MessageStore first. They then publish the new record or the
 * deletion through the hub under the room's chat stream key, and a reply also republishes its
 * root's reply summary. record_json serves one message and records_json a whole page; both end in
 * build_record, and the page form batches reactions and summaries into one query each. Authors are
 * looked up once and kept in users_ for this object's lifetime, unknown authors included.
 */
#include "modules/messages/conversation.h"

#include "modules/messages/message_notices.h"
#include "modules/realtime/outbound.h"

namespace nimbrel::service::messages {

namespace {

// Cuts UTF-8 text to at most `max_chars` characters, never inside a character.
std::string cut_utf8(std::string_view text, std::size_t max_chars) {
  // A character starts at every byte that is not a continuation byte (bit pattern 10xxxxxx). When
  // the start of character max_chars + 1 is reached, the text is cut just before it. Example:
  // "héllo" with max_chars 2 reaches the lead byte of "l" at index 3 with chars already 2, so the
  // result is the three bytes of "hé".
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  // Text with at most max_chars characters, and empty text, comes back whole.
  return std::string(text);
}

}  // namespace

// The content parts are flattened to plain text first, so the limit counts characters of that
// text; the header's default is 200.
std::string preview_of(const json::array& content, std::size_t max_chars) {
  return cut_utf8(plain_text(content), max_chars);
}

Conversation::Conversation(Services& services, rooms::RoomDirectory& rooms, realtime::Hub& hub)
    : services_(services), rooms_(rooms), hub_(hub), store_(services.db, services.clock),
      reactions_(services.db) {}

// Ids come from the shared generator at the current clock time;
// IdsStayAboveStoredOnesAfterARestart expects them to stay above ids already stored.
std::string Conversation::next_id() { return services_.message_ids.next(services_.clock.now()); }

std::string Conversation::now_iso() const { return iso8601(services_.clock.now()); }

// The lookup result is cached even when no user is found, so an unknown id reaches the user
// service only once. The returned pointer points into a std::map node, which does not move, and it
// is null for an unknown user.
const UserRecord* Conversation::user(const std::string& id) {
  auto it = users_.find(id);
  if (it == users_.end()) it = users_.emplace(id, services_.users.find_by_id(id)).first;
  return it->second ? &*it->second : nullptr;
}

json::object Conversation::reply_metadata_json(const ReplySummary& s) const {
  json::array ids;
  for (const auto& id : s.first_participant_ids) ids.emplace_back(id);
  // last_activity_at becomes JSON null when the summary has none, and ai_summary is always an
  // empty string.
  return json::object{{"total_reply_count", s.total_reply_count},
                      {"first_participant_ids", std::move(ids)},
                      {"unique_participant_count", s.unique_participant_count},
                      {"last_activity_at", s.last_activity_at ? json::value(*s.last_activity_at)
                                                              : json::value()},
                      {"ai_summary", ""}};
}

json::object Conversation::record_json(const Message& m) {
  std::optional<ReplySummary> summary;
  // Only a room-level message gets a summary; a reply never carries reply_metadata.
  if (!m.thread_root_id) summary = store_.reply_summary(m.room_id, m.id);
  // A deleted message gets an empty reaction map without a query. A summary is passed on only when
  // it counts at least one reply, so a new room message has no reply_metadata.
  return build_record(m, m.deleted_at ? json::object{} : reactions_.map(m.id),
                      summary && summary->total_reply_count > 0 ? &*summary : nullptr);
}

json::array Conversation::records_json(std::string_view room_id,
                                       const std::vector<Message>& messages) {
  // Collects the ids that need a batch read: roots for reply summaries, and undeleted messages for
  // reactions.
  std::vector<std::string> roots, live;
  for (const auto& m : messages) {
    if (!m.thread_root_id) roots.push_back(m.id);
    if (!m.deleted_at) live.push_back(m.id);
  }
  auto summaries = store_.reply_summaries(room_id, roots);
  auto reactions = reactions_.maps(live);
  json::array out;
  out.reserve(messages.size());
  for (const auto& m : messages) {
    // The lookups are skipped with the same exclusions record_json applies, so a deleted message
    // or a reply never picks up a batch entry.
    auto r = m.deleted_at ? reactions.end() : reactions.find(m.id);
    auto s = m.thread_root_id ? summaries.end() : summaries.find(m.id);
    // The reaction map is moved out of the batch result rather than copied.
    out.push_back(build_record(m, r == reactions.end() ? json::object{} : std::move(r->second),
                               s == summaries.end() ? nullptr : &s->second));
  }
  return out;
}

json::object Conversation::build_record(const Message& m, json::object reactions,
                                        const ReplySummary* summary) {
  json::object o;
  o["id"] = m.id;
  o["role"] = m.role;
  // type is always "text", whatever the content parts hold.
  o["type"] = "text";
  o["timestamp"] = m.created_at;
  o["edited_at"] = m.edited_at ? json::value(*m.edited_at) : json::value();
  o["is_deleted"] = m.deleted_at.has_value();
  if (m.deleted_at) {
    o["content"] = json::array{};
  } else {
    // A copy, since the stored message is const and the answer is written into the parts.
    json::array content = m.content;
    // An answered question says so, so a reloaded card shows the answer instead of asking again.
    if (m.question_answer) {
      // Every object part with a question_id gets the same answer; other parts are left as stored.
      for (auto& part : content) {
        if (part.is_object() && part.as_object().if_contains("question_id"))
          part.as_object()["answer"] = *m.question_answer;
      }
    }
    o["content"] = std::move(content);
  }
  if (m.user_id) {
    o["user_id"] = *m.user_id;
    // Name and email appear only when the author is found; an unknown author leaves just user_id.
    if (const UserRecord* u = user(*m.user_id)) {
      o["user_name"] = u->name;
      o["user_email"] = u->email;
    }
  }
  if (m.thread_root_id) o["thread_root_id"] = *m.thread_root_id;
  if (m.triggering_message_id) o["triggering_message_id"] = *m.triggering_message_id;
  if (m.original_message_id) o["original_message_id"] = *m.original_message_id;
  if (m.thread_root_preview) o["thread_root_preview"] = *m.thread_root_preview;
  o["is_broadcast"] = m.is_broadcast;
  if (m.grounding_metadata) o["grounding_metadata"] = *m.grounding_metadata;
  o["reactions"] = std::move(reactions);
  if (summary) o["reply_metadata"] = reply_metadata_json(*summary);
  return o;
}

void Conversation::publish(std::string_view room_id, const json::object& data,
                           const realtime::Subscriber* except) {
  // except, when given, is a subscriber the hub leaves out of this event.
  hub_.publish(rooms::chat_stream_key(room_id), data, except);
}

void Conversation::tell(realtime::Subscriber& socket, std::string_view room_id,
                        const json::object& data) {
  socket.deliver(realtime::encode_event(rooms::chat_stream_key(room_id), data));
}

void Conversation::tell_user(std::string_view user_id, std::string_view room_id,
                             const json::object& data) {
  // The frame is encoded once, and the same bytes go to every connection of that user.
  auto frame = realtime::encode_event(rooms::chat_stream_key(room_id), data);
  for (const auto& socket : hub_.connections_of(std::string(user_id))) socket->deliver(frame);
}

Message Conversation::post(Message m) {
  // Any id or time already on the draft is overwritten.
  m.id = next_id();
  m.created_at = now_iso();
  if (m.thread_root_id && !m.thread_root_preview) {
    // A preview is filled only when the caller gave none and the root exists and is not deleted;
    // otherwise the reply is stored without one.
    if (auto root = store_.find(m.room_id, *m.thread_root_id); root && !root->deleted_at)
      m.thread_root_preview = preview_of(root->content);
  }
  // Stored before anything is published, so the reply summary read in publish_reply_metadata
  // already counts this reply.
  store_.insert(m);
  // The sender is "bot:" plus the agent id for assistant messages, otherwise "user:" plus the
  // author id, which is empty when the message has none.
  const std::string sender = m.role == kRoleAssistant ? "bot:" + std::string(kAgentUserId)
                                                      : "user:" + m.user_id.value_or("");
  rooms_.store().record_last_message(m.room_id, m.id, preview_of(m.content), sender,
                                     m.created_at);
  json::object event = record_json(m);
  event["event"] = "new_message";
  publish(m.room_id, event);
  // "new_message" goes out before the thread's "reply_metadata_update".
  if (m.thread_root_id) publish_reply_metadata(m.room_id, *m.thread_root_id);
  announce_message(*this, m, sender);
  return m;
}

void Conversation::remove(const Message& m) {
  // The row is marked, not removed; build_record then serves it with empty content.
  store_.mark_deleted(m.id);
  publish(m.room_id, json::object{{"event", "message_deleted"}, {"message_id", m.id}});
  // Republished after the mark, so the summary is read from the updated store.
  if (m.thread_root_id) publish_reply_metadata(m.room_id, *m.thread_root_id);
}

void Conversation::publish_reply_metadata(std::string_view room_id, std::string_view root_id) {
  // A fresh summary is read and published even when it now counts zero replies.
  json::object event = reply_metadata_json(store_.reply_summary(room_id, root_id));
  event["event"] = "reply_metadata_update";
  event["thread_root_id"] = root_id;
  publish(room_id, event);
}

}  // namespace nimbrel::service::messages
