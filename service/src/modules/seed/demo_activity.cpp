/*
 * Adds recent notifications and the matching data for the main demo person on top of the plain
 * demo data set. It runs seed_demo first, finds four people by e-mail and two rooms by fixed id,
 * and returns without writing if any of them is missing. The message whose client id is
 * kMentionOriginalId marks the work as done, so it is checked before anything else. Otherwise it
 * picks two existing messages to point at, then writes a room membership, a reaction, one new
 * message and four backdated notifications in a single transaction.
 */
#include "modules/seed/demo_activity.h"

#include <chrono>
#include <optional>
#include <string>

#include "core/services.h"
#include "modules/messages/conversation.h"
#include "modules/messages/message_store.h"
#include "modules/messages/reaction_store.h"
#include "modules/notifications/notifications_module.h"
#include "modules/rooms/room_directory.h"
#include "modules/rooms/room_roles.h"
#include "modules/seed/demo_seed.h"

namespace nimbrel::service::seed {

namespace {

// The client's id of the mention, which tells a later start that the activity is in place.
constexpr std::string_view kMentionOriginalId = "demo-activity-mention";
// Studio roadmap, Lena's thread at Northwind, which she shares with Avery.
constexpr std::string_view kStudioRoadmapId = "7a1e0c55-9b2d-4c6e-8f10-000000000007";
constexpr std::string_view kThumbsUp = "\xF0\x9F\x91\x8D";

// The parts of a message row needed for notification meta; content is an empty array when the
// stored JSON is not an array.
struct Found {
  std::string id;
  std::optional<std::string> thread_root_id;
  std::optional<std::string> thread_root_preview;
  json::array content;
};

// The newest live message of a person in a room; with `reply`, only replies in a thread.
std::optional<Found> newest_by(Database& db, std::string_view room_id, std::string_view user_id,
                               bool reply) {
  // With reply false, the third parameter is 0, so the OR is true for every row; with true, only
  // rows that have a thread root match. The row with the highest id counts as the newest.
  Statement q(
      db,
      "SELECT id, thread_root_id, thread_root_preview, content FROM messages WHERE room_id = ?1"
      " AND user_id = ?2 AND deleted_at IS NULL AND (?3 = 0 OR thread_root_id IS NOT NULL)"
      " ORDER BY id DESC LIMIT 1");
  q.bind_all(room_id, user_id, reply);
  if (!q.step()) return std::nullopt;
  // Content is stored as JSON text; anything but an array becomes an empty array, so preview_of
  // always gets an array.
  json::value content = json::parse(q.column_text(3));
  return Found{q.column_text(0), q.column_optional_text(1), q.column_optional_text(2),
               content.is_array() ? content.as_array() : json::array{}};
}

// An unknown e-mail gives an empty string, which the caller treats as "person missing".
std::string user_id_of(Services& services, const std::string& email) {
  auto user = services.users.find_by_email(email);
  return user ? user->id : "";
}

}  // namespace

// Ensures the people, workspaces and rooms exist first, because everything below looks them up.
void seed_demo_activity(Services& services) {
  seed_demo(services);

  const std::string domain = "@example.test";
  const std::string avery = user_id_of(services, std::string(kSocialSignInEmail));
  const std::string priya = user_id_of(services, "priya" + domain);
  const std::string sam = user_id_of(services, "sam" + domain);
  const std::string lena = user_id_of(services, "lena@northwind.test");
  rooms::RoomDirectory& directory = rooms::directory(services);
  const auto launch = directory.find(kProductLaunchRoomId);
  const auto roadmap = directory.find(kStudioRoadmapId);
  // If any required person or room is missing, nothing is written, because each notification needs
  // a real actor and room.
  if (avery.empty() || priya.empty() || sam.empty() || lena.empty() || !launch || !roadmap) {
    return;  // someone took the data set apart; nothing to hang the activity on
  }
  messages::MessageStore history(services.db, services.clock);
  // This is the run-once guard. The mention inserted below carries this original id, so on a later
  // start the function returns here, even if the notifications were read or deleted since.
  if (history.find_by_original(launch->id, priya, kMentionOriginalId)) return;
  // The person's own newest message in the launch room is the target of the reaction. Sam's newest
  // thread reply is the target of the reply notification. Both come from the history hooks, so
  // without them nothing is seeded.
  auto reminder = newest_by(services.db, launch->id, avery, false);
  auto runbook = newest_by(services.db, launch->id, sam, true);
  if (!reminder || !runbook) return;

  auto& feed = services.modules.get<notifications::NotificationsArea>().store;
  const TimePoint now = services.clock.now();
  // Every notification goes to the main demo person with created_at = now - ago. The offsets (72
  // h, 50 h, 60 min, 0) make the feed, newest first, read: mention, reaction, reply, room
  // addition. When read is true, the record is marked read through the id that insert returns.
  auto notify = [&](std::string_view type, const rooms::Room& room, const std::string& actor,
                    const std::string& actor_name, json::object meta, std::string_view preview,
                    std::chrono::minutes ago, bool read) {
    NotificationDraft d;
    d.user_id = avery;
    d.type = std::string(type);
    d.workspace_id = room.workspace_id;
    d.entity_id = room.id;
    d.entity_type = "channel";
    d.actor_id = "user:" + actor;
    d.meta = std::move(meta);
    json::object record = feed.insert(d, actor_name, preview, now - ago);
    if (read) feed.mark_read(avery, record.at("id").as_string());
  };

  // A single transaction covers the membership, the reaction, the mention and all four
  // notifications, so they are committed together.
  Transaction tx(services.db);
  // Lena shared her roadmap thread three days ago; read since.
  if (!directory.store().member(roadmap->id, avery)) {
    directory.store().add_member(roadmap->id, avery, rooms::kRoomMember, lena);
  }
  notify(notifications::kAddedToChannel, *roadmap, lena, "Lena Novak",
         json::object{
             {"adder_name", "Lena Novak"}, {"adder_id", lena}, {"channel_name", roadmap->name}},
         "", std::chrono::hours(72), true);

  // Sam's reply in the billing thread Avery took part in; read.
  const std::string runbook_preview = messages::preview_of(runbook->content);
  json::object reply_meta{{"sender_name", "Sam Okafor"},
                          {"sender_id", sam},
                          {"channel_name", launch->name},
                          {"message_id", runbook->id}};
  // These keys are set only when the row has them; for a reply, thread_root_id is expected to be
  // present.
  if (runbook->thread_root_id) reply_meta["thread_root_id"] = *runbook->thread_root_id;
  if (runbook->thread_root_preview) {
    reply_meta["thread_root_preview"] = *runbook->thread_root_preview;
  }
  notify(notifications::kThreadReply, *launch, sam, "Sam Okafor", std::move(reply_meta),
         runbook_preview, std::chrono::hours(50), true);

  // Priya liked Avery's reminder of the launch review an hour ago; not read yet.
  messages::ReactionStore reactions(services.db);
  // The reaction gets the same one-hour-old time as its notification, so the two agree.
  reactions.add(reminder->id, kThumbsUp, priya, iso8601(now - std::chrono::minutes(60)));
  notify(notifications::kReaction, *launch, priya, "Priya Raman",
         json::object{{"message_id", reminder->id},
                      {"emoji", kThumbsUp},
                      {"reactor_name", "Priya Raman"},
                      {"channel_name", launch->name},
                      {"thread_root_id", nullptr}},
         messages::preview_of(reminder->content, 120), std::chrono::minutes(60), false);

  // And just now, Priya asked Avery for the sign-off: the room's newest message.
  messages::Message mention;
  // The id is made from now, like the other ids the message store hands out, so this message sorts
  // as the room's newest.
  mention.id = services.message_ids.next(now);
  mention.room_id = launch->id;
  mention.role = std::string(messages::kRoleUser);
  mention.user_id = priya;
  // This is the value the guard at the top looks up on later starts.
  mention.original_message_id = std::string(kMentionOriginalId);
  mention.created_at = iso8601(now);
  mention.content = json::array{json::object{
      {"type", "text"},
      {"text", "{@}[Avery Quinn](" + avery +
                   ") can you sign off on the launch checklist before the review tomorrow?"}}};
  history.insert(mention);
  const std::string mention_preview = messages::preview_of(mention.content);
  // Updates the room's stored last message, so listings show the mention as the newest entry
  // without reading the history.
  directory.store().record_last_message(launch->id, mention.id, mention_preview, "user:" + priya,
                                    mention.created_at);
  // With zero minutes ago, this notification shares the new message's time and is the newest in
  // the feed.
  notify(notifications::kMention, *launch, priya, "Priya Raman",
         json::object{{"mentioner_name", "Priya Raman"},
                      {"mentioner_id", priya},
                      {"channel_name", launch->name},
                      {"message_id", mention.id}},
         mention_preview, std::chrono::minutes(0), false);
  // Only the commit makes the run-once marker and the notifications visible together.
  tx.commit();
}

}  // namespace nimbrel::service::seed
