/*
 * Handles the commands a client sends on a room's chat stream: sending, cancelling and
 * regenerating agent answers, answering an agent's question, and typing signals. One Commands
 * object is shared by the six registered closures, and guarded turns any InvalidArgs thrown while
 * reading arguments into an "invalid_command" protocol error. Malformed input comes back as a
 * returned ProtocolError. A refusal of well-formed input comes back as an "error" event sent to
 * the sender alone through Conversation::tell. A send goes through decode_send_message, then
 * posting rights, resend detection, the rate limit and the thread root check, and only then is it
 * stored and possibly answered by the agent.
 */
#include "modules/messages/chat_commands.h"

#include <algorithm>

#include "modules/agent/scripts.h"
#include "modules/realtime/error_codes.h"
#include "modules/rooms/room_store.h"

namespace nimbrel::service::messages {

namespace {

namespace rt = realtime;
using rooms::Room;

// Timestamps at least this old leave a person's window in SendRateLimit::allow.
constexpr auto kRateWindow = std::chrono::minutes(1);
// Longer client ids are refused before any other argument is read.
constexpr std::size_t kMaxClientIdLength = 64;

// Malformed arguments: the client shows "Invalid request" with the text, to the sender only.
struct InvalidArgs {
  std::string text;
};

// Returned directly by handlers; the gateway sends it to the sender as a gateway_error with the
// code "invalid_command".
std::optional<rt::ProtocolError> invalid(const std::string& text, json::object details = {}) {
  return rt::ProtocolError{std::string(rt::error_code::kInvalidCommand), text, std::move(details)};
}

// An explicit JSON null counts as absent, so {"thread_root_id": null} reads like a missing key.
const json::value* arg(const json::object& args, std::string_view key) {
  const json::value* v = args.if_contains(key);
  return v == nullptr || v->is_null() ? nullptr : v;
}

// Absent or null gives nullopt. Any other type that is not a string throws InvalidArgs, which
// guarded or decode_send_message catches.
std::optional<std::string> string_arg(const json::object& args, std::string_view key) {
  const json::value* v = arg(args, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) throw InvalidArgs{std::string(key) + " must be a string"};
  return std::string(v->as_string());
}

// An empty string counts as missing, so "" fails with "<key> is required".
std::string required_string(const json::object& args, std::string_view key) {
  auto v = string_arg(args, key);
  if (!v || v->empty()) throw InvalidArgs{std::string(key) + " is required"};
  return *v;
}

// Absent or null means false, and any value that is not a bool throws.
bool bool_arg(const json::object& args, std::string_view key) {
  const json::value* v = arg(args, key);
  if (v == nullptr) return false;
  if (!v->is_bool()) throw InvalidArgs{std::string(key) + " must be true or false"};
  return v->as_bool();
}

// Counts code points by skipping UTF-8 continuation bytes (top bits 10). A two-byte sequence
// counts 1, so the limit is on characters, not bytes.
std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The message's content parts: its text, then one file reference per attached path.
json::array content_of(const std::string& text, const std::vector<std::string>& paths) {
  json::array content;
  // Empty text adds no text part, so a message with only attachments holds file parts alone.
  if (!text.empty()) content.push_back(json::object{{"type", "text"}, {"text", text}});
  for (const auto& path : paths) content.push_back(file_reference(path));
  return content;
}

json::object error_event(std::string_view code, std::string_view text) {
  return json::object{{"event", "error"}, {"error", text}, {"code", code}};
}

json::object accepted_event(const std::string& original_id) {
  return json::object{{"event", "message_accepted"}, {"original_message_id", original_id}};
}

// The answer to a person's message: in its reply thread, or under the message itself.
agent::AnswerRequest answer_request(const Message& m, agent::AnswerPlan plan) {
  // The answer request is built from the stored message whose answer is wanted.
  agent::AnswerRequest r;
  r.room_id = m.room_id;
  r.triggering_message_id = m.id;
  // A top-level message has no thread root, so its own id is used and the answer opens a reply
  // thread under it.
  r.thread_root_id = m.thread_root_id.value_or(m.id);
  r.original_message_id = m.original_message_id;
  // The asker is empty when the message has no user id.
  r.asker_id = m.user_id.value_or("");
  r.plan = std::move(plan);
  return r;
}

agent::AnswerPlan plan_for(const Message& m) {
  // The plan comes from the message's plain text, with an id formed as "q-" followed by the
  // message id.
  return agent::scripted_answer(plain_text(m.content), "q-" + m.id);
}

class Commands {
 public:
  Commands(Conversation& c, agent::Agent& a, SendRateLimit& l)
      : conversation_(c), agent_(a), rate_limit_(l) {}

  // The order matters. Posting rights are checked before resend detection, so a person who lost
  // access gets nothing replayed. Resends are found before the rate limit, so retries use none of
  // the quota. allow records the send before the thread root check, so a send refused for a bad
  // root still counts toward the 60.
  std::optional<rt::ProtocolError> send_message(const rt::CommandContext& ctx, const Room& room) {
    auto decoded = decode_send_message(ctx.command.args);
    // The details carry the client id when decoding got that far, so the client can mark the right
    // pending message as failed.
    if (auto* error = std::get_if<SendArgsError>(&decoded)) {
      json::object details;
      if (!error->original_message_id.empty())
        details["original_message_id"] = error->original_message_id;
      return invalid(error->text, std::move(details));
    }
    SendArgs& args = std::get<SendArgs>(decoded);
    const std::string& original_id = args.original_message_id;
    const std::string& user_id = ctx.identity.user_id;
    // A person without posting rights is refused with an "error" event, not with invalid_command.
    if (!conversation_.rooms().can_post(room.id, user_id)) {
      json::object e = error_event("forbidden", "You can no longer post in this conversation");
      e["original_message_id"] = original_id;
      Conversation::tell(ctx.sender, room.id, e);
      return std::nullopt;
    }
    MessageStore& store = conversation_.store();
    // A resend (after a lost connection, or the Retry button) gets the stored message again.
    if (auto earlier = store.find_by_original(room.id, user_id, original_id)) {
      // The sender alone gets message_accepted, then the stored record again as new_message.
      // Nothing is stored or broadcast again.
      Conversation::tell(ctx.sender, room.id, accepted_event(original_id));
      json::object record = conversation_.record_json(*earlier);
      record["event"] = "new_message";
      Conversation::tell(ctx.sender, room.id, record);
      return std::nullopt;
    }
    // allow both checks the limit and records this send when it is within it.
    if (!rate_limit_.allow(user_id, conversation_.services().clock.now())) {
      json::object e =
          error_event("rate_limited", "Maximum 60 messages per minute. Please wait a moment.");
      e["original_message_id"] = original_id;
      Conversation::tell(ctx.sender, room.id, e);
      return std::nullopt;
    }
    if (!args.thread_root_id.empty()) {
      auto root = store.find(room.id, args.thread_root_id);
      // The root must exist in this room and must not be a reply itself, so reply threads are one
      // level deep.
      if (!root || root->thread_root_id) {
        return invalid("thread_root_id is not a message of this conversation",
                       {{"original_message_id", original_id}});
      }
    }

    Message draft;
    draft.room_id = room.id;
    draft.role = kRoleUser;
    draft.user_id = user_id;
    draft.content = content_of(args.text, args.file_paths);
    if (!args.thread_root_id.empty()) draft.thread_root_id = args.thread_root_id;
    draft.original_message_id = original_id;
    // A broadcast flag on a top-level message is dropped.
    draft.is_broadcast = args.is_broadcast && !args.thread_root_id.empty();
    // Acceptance goes to the sender before post broadcasts the message, so message_accepted always
    // arrives before the sender's own new_message.
    Conversation::tell(ctx.sender, room.id, accepted_event(original_id));
    Message stored = conversation_.post(std::move(draft));
    // Runs after storing, so the agent answers the stored message and its id.
    answer_if_due(conversation_, agent_, room, stored, args.mentions);
    return std::nullopt;
  }

  // An unknown trigger id is invalid_command. A person without posting rights is ignored without
  // any reply, and otherwise the agent is asked to cancel.
  std::optional<rt::ProtocolError> cancel_message(const rt::CommandContext& ctx, const Room& room) {
    const std::string trigger = required_string(ctx.command.args, "triggering_message_id");
    if (!conversation_.store().find(room.id, trigger)) {
      return invalid("triggering_message_id is not a message of this conversation");
    }
    if (!conversation_.rooms().can_post(room.id, ctx.identity.user_id)) return std::nullopt;
    agent_.cancel(trigger);
    return std::nullopt;
  }

  std::optional<rt::ProtocolError> regenerate_message(const rt::CommandContext& ctx,
                                                      const Room& room) {
    const std::string trigger = required_string(ctx.command.args, "triggering_message_id");
    auto message = conversation_.store().find(room.id, trigger);
    // Only a live message sent by a person can be regenerated. Agent messages and deleted messages
    // are refused as invalid.
    if (!message || message->deleted_at || message->role != kRoleUser) {
      return invalid("Only a message someone sent can be answered again",
                     {{"triggering_message_id", trigger}});
    }
    if (message->user_id != ctx.identity.user_id ||
        !conversation_.rooms().can_post(room.id, ctx.identity.user_id)) {
      json::object e = error_event("forbidden", "Only who sent a message can have it answered again");
      e["triggering_message_id"] = trigger;
      Conversation::tell(ctx.sender, room.id, e);
      return std::nullopt;
    }
    // The running answer is stopped first, then every stored answer to the message is removed, and
    // only then does a fresh answer start.
    agent_.stop(trigger);
    for (const auto& old : conversation_.store().answers_to(room.id, trigger)) {
      conversation_.remove(old);
    }
    agent_.start(answer_request(*message, plan_for(*message)));
    return std::nullopt;
  }

  std::optional<rt::ProtocolError> answer_question(const rt::CommandContext& ctx,
                                                   const Room& room) {
    const std::string question_id = required_string(ctx.command.args, "triggering_message_id");
    const std::string answer = required_string(ctx.command.args, "answer");
    // The length is checked before the lookup, with the same code-point count as send_message.
    if (utf8_length(answer) > kMaxMessageChars) return invalid("The answer is too long");
    auto question = conversation_.store().find(room.id, question_id);
    // A question is a live assistant message with at least one content part that holds a
    // question_id.
    const bool asks = question && !question->deleted_at && question->role == kRoleAssistant &&
                      std::any_of(question->content.begin(), question->content.end(),
                                  [](const json::value& p) {
                                    return p.is_object() && p.as_object().contains("question_id");
                                  });
    if (!asks) {
      return invalid("triggering_message_id is not a question of the agent",
                     {{"triggering_message_id", question_id}});
    }
    if (!conversation_.rooms().can_post(room.id, ctx.identity.user_id)) {
      json::object e = error_event("forbidden", "You can no longer post in this conversation");
      e["triggering_message_id"] = question_id;
      Conversation::tell(ctx.sender, room.id, e);
      return std::nullopt;
    }
    // An answer is refused when one is already stored or while the agent is still working on this
    // question.
    if (question->question_answer || agent_.running(question_id)) {
      json::object e = error_event("already_answered", "This question was already answered");
      e["triggering_message_id"] = question_id;
      Conversation::tell(ctx.sender, room.id, e);
      return std::nullopt;
    }
    // The answer is stored before the agent starts, so a repeat command is refused at the check
    // above.
    conversation_.store().set_question_answer(question_id, answer);
    agent::AnswerRequest r;
    r.room_id = room.id;
    r.triggering_message_id = question_id;
    // A question outside a thread uses its own id as the thread root.
    r.thread_root_id = question->thread_root_id.value_or(question_id);
    r.asker_id = ctx.identity.user_id;
    r.plan = agent::answer_to_question(answer);
    agent_.start(std::move(r));
    return std::nullopt;
  }

  std::optional<rt::ProtocolError> typing(const rt::CommandContext& ctx, const Room& room,
                                          std::string_view event) {
    // The event goes to the room through publish, with the sender passed as the one to skip, so a
    // person never receives their own typing event.
    auto root = string_arg(ctx.command.args, "thread_root_id");
    // An unknown user still publishes, with an empty user_name.
    auto user = conversation_.services().users.find_by_id(ctx.identity.user_id);
    // Room-level typing is matched by an empty thread root, never a missing one.
    conversation_.publish(room.id,
                          json::object{{"event", event},
                                       {"user_id", ctx.identity.user_id},
                                       {"user_name", user ? user->name : std::string()},
                                       {"timestamp", conversation_.now_iso()},
                                       {"channel_id", room.id},
                                       {"thread_root_id", root.value_or("")}},
                          &ctx.sender);
    return std::nullopt;
  }

 private:
  Conversation& conversation_;
  agent::Agent& agent_;
  SendRateLimit& rate_limit_;
};

// Turns malformed arguments into "invalid_command" for the sender.
template <typename F>
rooms::ChatCommand guarded(std::shared_ptr<Commands> commands, F method) {
  // The closure holds the shared_ptr by value, so Commands lives as long as any registered
  // command.
  return [commands, method](const rt::CommandContext& ctx,
                            const Room& room) -> std::optional<rt::ProtocolError> {
    try {
      return method(*commands, ctx, room);
    } catch (const InvalidArgs& e) {
      return invalid(e.text);
    }
  };
}

}  // namespace

// The client id is read first so that later errors can carry it. A client id that is too long is
// refused without echoing it back.
std::variant<SendArgs, SendArgsError> decode_send_message(const json::object& in) {
  SendArgs args;
  try {
    args.original_message_id = required_string(in, "original_message_id");
    if (args.original_message_id.size() > kMaxClientIdLength) {
      return SendArgsError{"original_message_id is too long", {}};
    }
    args.text = string_arg(in, "message").value_or("");
    if (const json::value* v = arg(in, "file_paths")) {
      if (!v->is_array()) throw InvalidArgs{"file_paths must be a list"};
      for (const auto& p : v->as_array()) {
        // Each path must be a string that starts with '/' and is at most 1024 bytes long.
        if (!p.is_string() || !p.as_string().starts_with("/") || p.as_string().size() > 1024)
          throw InvalidArgs{"file_paths must be paths starting with /"};
        args.file_paths.emplace_back(p.as_string());
      }
      // The count is checked after all paths are read, so 21 valid paths give "Too many
      // attachments".
      if (args.file_paths.size() > kMaxFilePaths) throw InvalidArgs{"Too many attachments"};
    }
    if (const json::value* v = arg(in, "mentions")) {
      if (!v->is_array()) throw InvalidArgs{"mentions must be a list"};
      // Mentions are copied as they are; their entries are read only by agent_answers.
      args.mentions = v->as_array();
    }
    args.thread_root_id = string_arg(in, "thread_root_id").value_or("");
    // Only the form of the id is checked here; send_message checks that the message exists in the
    // room.
    if (!args.thread_root_id.empty() && !rooms::is_message_id(args.thread_root_id))
      throw InvalidArgs{"thread_root_id is not a message id"};
    args.is_broadcast = bool_arg(in, "is_broadcast");
    // Counted in code points: 64,000 two-byte sequences (128,000 bytes) pass, while 64,001 ASCII
    // characters fail.
    if (utf8_length(args.text) > kMaxMessageChars)
      throw InvalidArgs{"The message is longer than 64,000 characters"};
    // Text of only spaces, tabs and newlines is empty unless a file is attached. With a file, that
    // whitespace text is kept as a text part.
    if (args.text.find_first_not_of(" \t\r\n") == std::string::npos && args.file_paths.empty())
      throw InvalidArgs{"The message is empty"};
  } catch (const InvalidArgs& e) {
    // Returns whatever client id was read before the failure, which is empty if the failure came
    // first.
    return SendArgsError{e.text, args.original_message_id};
  }
  return args;
}

// Sliding window per person: timestamps a minute old or older are dropped, and the send is refused
// while 60 remain. A refused send is not recorded. For example, 60 sends at t=0 make a 61st at t=0
// fail, and at t=61s all 60 drop and the send passes.
bool SendRateLimit::allow(const std::string& user_id, TimePoint now) {
  auto& times = sends_[user_id];
  while (!times.empty() && now - times.front() >= kRateWindow) times.pop_front();
  if (times.size() >= kSendsPerMinute) return false;
  times.push_back(now);
  return true;
}

bool agent_answers(Conversation& conversation, const Room& room, const Message& message,
                   const json::array& mentions) {
  // In a room of kind thread, the agent answers every message.
  if (room.kind == rooms::RoomKind::thread) return true;
  for (const auto& m : mentions) {
    const auto* id = m.is_object() ? m.as_object().if_contains("id") : nullptr;
    // A mention entry counts when it is an object whose "id" equals the agent's user id.
    if (id && id->is_string() && id->as_string() == kAgentUserId) return true;
  }
  const std::string text = plain_text(message.content);
  // A link in the text whose target is the agent id, written as "](<agent id>)", also counts as a
  // mention.
  if (text.find("](" + std::string(kAgentUserId) + ")") != std::string::npos) return true;
  // A reply thread the agent already takes part in goes on with it.
  if (message.thread_root_id) {
    auto root = conversation.store().find(message.room_id, *message.thread_root_id);
    // A reply counts when the agent has already answered the thread's root.
    if (root && !conversation.store().answers_to(message.room_id, root->id).empty()) return true;
  }
  return false;
}

void answer_if_due(Conversation& conversation, agent::Agent& agent, const Room& room,
                   const Message& message, const json::array& mentions) {
  if (agent_answers(conversation, room, message, mentions)) {
    agent.start(answer_request(message, plan_for(message)));
  }
}

void register_chat_commands(Conversation& conversation, agent::Agent& agent,
                            SendRateLimit& rate_limit) {
  // One Commands object is shared by all six closures through guarded.
  auto commands = std::make_shared<Commands>(conversation, agent, rate_limit);
  rooms::RoomDirectory& rooms = conversation.rooms();
  rooms.add_chat_command("send_message",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.send_message(ctx, r);
                         }));
  rooms.add_chat_command("cancel_message",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.cancel_message(ctx, r);
                         }));
  rooms.add_chat_command("regenerate_message",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.regenerate_message(ctx, r);
                         }));
  rooms.add_chat_command("answer_question",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.answer_question(ctx, r);
                         }));
  rooms.add_chat_command("typing_started",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.typing(ctx, r, "typing_started");
                         }));
  rooms.add_chat_command("typing_stopped",
                         guarded(commands, [](Commands& c, const auto& ctx, const Room& r) {
                           return c.typing(ctx, r, "typing_stopped");
                         }));
}

}  // namespace nimbrel::service::messages
