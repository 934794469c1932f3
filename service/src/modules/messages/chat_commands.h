#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "modules/agent/agent.h"
#include "modules/messages/conversation.h"

namespace nimbrel::service::messages {

inline constexpr std::size_t kMaxMessageChars = 64'000;
inline constexpr std::size_t kMaxFilePaths = 20;
// Sends per person per minute before "rate_limited".
inline constexpr std::size_t kSendsPerMinute = 60;

// Counts each person's sends over the last minute (service clock, so tests can move it).
class SendRateLimit {
 public:
  // Counts the send and answers whether it is within the limit.
  bool allow(const std::string& user_id, TimePoint now);
  void clear() { sends_.clear(); }

 private:
  std::map<std::string, std::deque<TimePoint>, std::less<>> sends_;
};

// The arguments of "send_message" once checked.
struct SendArgs {
  std::string original_message_id;
  std::string text;
  std::vector<std::string> file_paths;
  json::array mentions;
  std::string thread_root_id;  // empty outside a reply thread
  bool is_broadcast = false;
};

// Checks the arguments of "send_message" as they come from the socket: the arguments, or why
// they are refused (sent back as "invalid_command"). Never throws.
struct SendArgsError {
  std::string text;
  std::string original_message_id;  // when it could be read
};
std::variant<SendArgs, SendArgsError> decode_send_message(const json::object& args);

// Registers send_message, cancel_message, regenerate_message, answer_question, typing_started
// and typing_stopped on every room's chat stream.
void register_chat_commands(Conversation& conversation, agent::Agent& agent,
                            SendRateLimit& rate_limit);

// Starts the agent's answer to a person's stored message when it is due (agent_answers).
void answer_if_due(Conversation& conversation, agent::Agent& agent, const rooms::Room& room,
                   const Message& message, const json::array& mentions);

// Whether the agent answers this message by itself (see service/MODULES.md, "Messages").
bool agent_answers(Conversation& conversation, const rooms::Room& room, const Message& message,
                   const json::array& mentions);

}  // namespace nimbrel::service::messages
