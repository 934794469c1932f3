#pragma once

#include "core/router.h"
#include "modules/messages/conversation.h"
#include "modules/rooms/access.h"

namespace nimbrel::service::messages {

// Edit, delete, permissions, reactions and following a thread's replies.
void register_action_routes(Router& router, Conversation& conversation);
// Bookmarks: add, remove, the person's list and a room's bookmarked ids.
void register_bookmark_routes(Router& router, Conversation& conversation);
// Message, conversation and people search, and the conversation search of the "In" filter.
void register_search_routes(Router& router, Conversation& conversation);

// The person's notification level for a thread's replies: their choice, else "FOLLOWING" when
// they started the thread or replied in it, else "MUTED".
std::string reply_notification_level(Conversation& conversation, const rooms::RoomActor& actor,
                                     const Message& root);

// The tables of reactions, bookmarks, thread notification levels and the full-text index.
void migrate_action_tables(Database& db);

}  // namespace nimbrel::service::messages
