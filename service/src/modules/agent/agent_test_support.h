#pragma once

// Shared by the agent's tests: an answer's events as a client sees them on the chat stream.

#include <string>
#include <vector>

#include "modules/messages/messages_test_support.h"

namespace nimbrel::service::agent::testing {

class AgentFixture : public messages::testing::MessagesFixture {
 protected:
  // The event names with runs of chunks folded into one "ai_chunk_broadcast*".
  static std::vector<std::string> shape(const std::vector<json::object>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
      std::string name = str(e, "event");
      if (name == "status_update") name += ":" + str(e, "status");
      if (name == "new_message") name += ":" + str(e, "role");
      if (name == "ai_chunk_broadcast") name += "*";
      if (out.empty() || out.back() != name || name != "ai_chunk_broadcast*") out.push_back(name);
    }
    return out;
  }

  static const json::object* find(const std::vector<json::object>& events, const std::string& event,
                                  const std::string& role = "") {
    for (const auto& e : events) {
      if (str(e, "event") == event && (role.empty() || str(e, "role") == role)) return &e;
    }
    return nullptr;
  }
};

// Everything a whole answer to a person's message sends, in order.
inline const std::vector<std::string> kFullAnswer{
    "message_accepted",       "new_message:user",      "status_update:pending",
    "status_update:thinking", "ai_chunk_broadcast*",   "ai_complete",
    "new_message:assistant",  "reply_metadata_update", "status_update:idle"};

}  // namespace nimbrel::service::agent::testing
