#pragma once

#include "modules/messages/conversation.h"

namespace nimbrel::service::messages {

// Gives the demo data set's rooms a conversation to show (room messages, a reply thread, agent
// answers with a table and code), the same on every machine. A room that already has messages
// is left alone, so starting again with the demo data adds nothing.
void register_demo_history(Conversation& conversation);

}  // namespace nimbrel::service::messages
