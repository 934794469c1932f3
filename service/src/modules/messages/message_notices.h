#pragma once

#include "modules/messages/conversation.h"

namespace nimbrel::service::messages {

// After a message is stored: every member's room lists learn the room's new last message (the
// sender's other windows too), and the people it concerns get a notification: those mentioned,
// the thread's author and earlier repliers for a reply, everyone else in a direct message.
void announce_message(Conversation& conversation, const Message& message,
                      const std::string& sender_id);

// The people a text mentions: the ids of its mention links ("[@Name](<user id>)").
std::vector<std::string> mentioned_user_ids(std::string_view text);

}  // namespace nimbrel::service::messages
