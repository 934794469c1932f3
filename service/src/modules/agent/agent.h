#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "modules/agent/answer_plan.h"
#include "modules/agent/upstream.h"
#include "modules/messages/conversation.h"

namespace nimbrel::service::agent {

// How fast answers stream. Tests set it through /__test/agent/pace.
struct Pace {
  // Between "pending" and "thinking", and between "thinking" and the first chunk.
  std::chrono::milliseconds step_delay{150};
  std::chrono::milliseconds chunk_interval{40};
  // "/slow" answers wait this long between chunks.
  std::chrono::milliseconds slow_chunk_interval{400};
  // When set, every answer uses this many chunks instead of its own.
  std::optional<std::size_t> chunk_count;
};

// One answer to stream: what it answers and where it goes.
struct AnswerRequest {
  std::string room_id;
  std::string triggering_message_id;               // M: the message answered
  std::string thread_root_id;                      // T: where the answer is placed
  std::optional<std::string> original_message_id;  // C, when a person's send started it
  std::string asker_id;                            // who is told about a failure
  AnswerPlan plan;
};

// Streams the agent's answers on the rooms' chat streams on asio timers: pending, thinking, chunks
// that each carry the whole answer so far, ai_complete, the stored answer, the thread's summary,
// idle. At most one answer per triggering message runs at a time. I/O thread only.
//
// The answer's text comes from the scripts, or, when the settings name a model server
// (`agent_url`), from that server: the conversation's recent messages go there and its streamed
// text becomes the chunks, in the same sequence of events.
class Agent {
 public:
  // Throws std::runtime_error when the settings name an unusable model server or key file.
  Agent(messages::Conversation& conversation, asio::any_io_executor executor);
  ~Agent();

  // Starts an answer; a running answer to the same message is stopped silently first.
  void start(AnswerRequest request);
  // Stops a running answer and tells the room "ai_cancelled". False when none runs.
  bool cancel(const std::string& triggering_message_id);
  // Stops a running answer without a word (regeneration replaces it).
  void stop(const std::string& triggering_message_id);
  bool running(const std::string& triggering_message_id) const;
  void stop_all();

  Pace pace;
  // While held, answers wait after "thinking" until released.
  void set_hold(bool held);
  bool held() const { return hold_; }

 private:
  struct Run;
  asio::awaitable<void> stream(std::shared_ptr<Run> run);
  asio::awaitable<bool> pause(Run& run, std::chrono::milliseconds delay);
  // The whole answer once streamed, nullopt when it was stopped or failed (already told).
  asio::awaitable<std::optional<AnswerPlan>> play_script(Run& run);
  asio::awaitable<std::optional<AnswerPlan>> ask_upstream(Run& run, UpstreamConfig upstream);
  // The conversation the model server gets: a short instruction, then recent messages up to
  // the one answered.
  std::vector<ChatTurn> context_of(const AnswerRequest& request);
  void publish_chunk(const Run& run, json::array parts);
  void complete(Run& run, const AnswerPlan& plan);
  // Tells the asker that the answer failed, and ends it.
  void fail(Run& run, const std::string& text);
  void finish(const Run& run);
  json::object base_event(const Run& run, std::string_view event) const;
  void status(const Run& run, std::string_view status);

  messages::Conversation& conversation_;
  asio::any_io_executor executor_;
  std::map<std::string, std::shared_ptr<Run>, std::less<>> runs_;
  bool hold_ = false;
};

}  // namespace nimbrel::service::agent
