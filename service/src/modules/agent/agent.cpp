/*
 * Streams agent answers. Each answer is a Run held in runs_ under its triggering message id and
 * driven by a detached coroutine, stream, on the executor. stream publishes pending and thinking,
 * waits while answers are held, and then takes text from a model server when one is configured or
 * from the scripted plan. Every path that ends a run normally goes through complete or fail, which
 * call finish. stop, cancel and stop_all mark the Run stopped, cancel its timer and abort any
 * upstream request, and the coroutine checks stopped after each wait. The coroutine owns a
 * shared_ptr to the Run, so the Run outlives its removal from runs_.
 */
#include "modules/agent/agent.h"

#include <algorithm>

namespace nimbrel::service::agent {

namespace {
// How long a held answer waits at most before it checks again for a release.
constexpr auto kHoldRecheck = std::chrono::hours(1);
// How many earlier messages a model server sees: enough for a thread's context, little enough
// for a small local model's window.
constexpr int64_t kContextMessages = 20;
constexpr std::string_view kInstruction =
    "You are the assistant in a team chat. Answer the last message. Write Markdown: headings, "
    "lists, tables and fenced code blocks are shown formatted.";
}  // namespace

// The single timer serves every wait of the run, so cancelling it wakes whichever wait is in
// progress.
struct Agent::Run {
  Run(AnswerRequest r, asio::any_io_executor ex) : request(std::move(r)), timer(ex) {}
  AnswerRequest request;
  asio::steady_timer timer;
  bool stopped = false;
  bool waiting_for_release = false;
  // The model server's request while one runs.
  std::shared_ptr<CompletionRequest> upstream;
};

Agent::Agent(messages::Conversation& conversation, asio::any_io_executor executor)
    : conversation_(conversation), executor_(std::move(executor)) {
  // A wrong address or key file stops the start, rather than failing every answer later.
  const Settings& settings = conversation_.services().settings;
  if (auto upstream = configured_upstream(settings)) {
    conversation_.services().log("agent: answers come from " + settings.agent_url +
                                 (upstream->model.empty() ? "" : " (" + upstream->model + ")"));
    const bool loopback = upstream->host == "localhost" || upstream->host == "::1" ||
                          upstream->host.starts_with("127.");
    if (!upstream->key.empty() && !upstream->tls && !loopback) {
      conversation_.services().log("agent: warning: the key goes to " + upstream->host +
                                   " unencrypted (use https://)");
    }
    if (!upstream->key.empty() && readable_by_others(settings.agent_key_file)) {
      conversation_.services().log("agent: warning: " + settings.agent_key_file +
                                   " can be read by other users (chmod 600 it)");
    }
  }
}

Agent::~Agent() { stop_all(); }

void Agent::start(AnswerRequest request) {
  // Stopping first makes the old coroutine end at its next check. Because finish compares Run
  // identity, the old run cannot later remove this new entry.
  stop(request.triggering_message_id);
  auto run = std::make_shared<Run>(std::move(request), executor_);
  runs_[run->request.triggering_message_id] = run;
  asio::co_spawn(executor_, stream(run), asio::detached);
}

void Agent::stop(const std::string& triggering_message_id) {
  auto it = runs_.find(triggering_message_id);
  if (it == runs_.end()) return;
  it->second->stopped = true;
  it->second->timer.cancel();
  if (it->second->upstream) it->second->upstream->abort();
  runs_.erase(it);
}

bool Agent::cancel(const std::string& triggering_message_id) {
  auto it = runs_.find(triggering_message_id);
  if (it == runs_.end()) return false;
  // Copies the shared_ptr before stop erases the entry, so run->request stays valid for the
  // ai_cancelled event.
  std::shared_ptr<Run> run = it->second;
  stop(triggering_message_id);
  conversation_.publish(run->request.room_id, base_event(*run, "ai_cancelled"));
  return true;
}

bool Agent::running(const std::string& triggering_message_id) const {
  return runs_.contains(triggering_message_id);
}

void Agent::stop_all() {
  for (auto& [id, run] : runs_) {
    run->stopped = true;
    run->timer.cancel();
    if (run->upstream) run->upstream->abort();
  }
  runs_.clear();
}

// Only wakes runs in the hold loop. stream rechecks hold_ after every wake, so a run woken while
// answers are still held simply waits again.
void Agent::set_hold(bool held) {
  hold_ = held;
  if (held) return;
  for (auto& [id, run] : runs_) {
    if (run->waiting_for_release) run->timer.cancel();
  }
}

json::object Agent::base_event(const Run& run, std::string_view event) const {
  return json::object{{"event", event},
                      {"triggering_message_id", run.request.triggering_message_id},
                      {"thread_root_id", run.request.thread_root_id}};
}

void Agent::status(const Run& run, std::string_view value) {
  json::object e = base_event(run, "status_update");
  e["status"] = value;
  if (run.request.original_message_id) e["original_message_id"] = *run.request.original_message_id;
  conversation_.publish(run.request.room_id, e);
}

// Returns false when the run was stopped before or during the wait. A cancelled wait's error is
// swallowed by redirect_error, leaving the stopped flag to decide. A zero delay does not touch the
// timer.
asio::awaitable<bool> Agent::pause(Run& run, std::chrono::milliseconds delay) {
  if (run.stopped) co_return false;
  if (delay.count() > 0) {
    run.timer.expires_after(delay);
    boost::system::error_code ec;
    co_await run.timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return !run.stopped;
}

// Erases only when the entry is this very Run, so a replaced run finishing late leaves the newer
// run with the same id in place.
void Agent::finish(const Run& run) {
  auto it = runs_.find(run.request.triggering_message_id);
  if (it != runs_.end() && it->second.get() == &run) runs_.erase(it);
}

asio::awaitable<void> Agent::stream(std::shared_ptr<Run> run) {
  try {
    status(*run, "pending");
    if (!co_await pause(*run, pace.step_delay)) co_return;
    status(*run, "thinking");
    // Without a release, each held run still wakes hourly and checks again.
    while (hold_ && !run->stopped) {
      run->waiting_for_release = true;
      run->timer.expires_after(kHoldRecheck);
      boost::system::error_code ec;
      co_await run->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      run->waiting_for_release = false;
    }
    if (!co_await pause(*run, pace.step_delay)) co_return;

    // Read again for each answer, so a key file that changed after start-up is picked up or
    // reported here.
    std::optional<UpstreamConfig> upstream;
    try {
      upstream = configured_upstream(conversation_.services().settings);
    } catch (const std::exception& e) {
      // The key file went away or changed since the start: say so in the log, not to people.
      conversation_.services().log(std::string("agent: ") + e.what());
      fail(*run, "The agent is not available right now");
      co_return;
    }
    std::optional<AnswerPlan> answer;
    if (upstream) {
      answer = co_await ask_upstream(*run, std::move(*upstream));
    } else {
      answer = co_await play_script(*run);
    }
    if (answer && !run->stopped) complete(*run, *answer);
  } catch (const std::exception& e) {
    conversation_.services().log(std::string("agent: answer failed: ") + e.what());
    finish(*run);
  }
}

asio::awaitable<std::optional<AnswerPlan>> Agent::play_script(Run& run) {
  const AnswerPlan& plan = run.request.plan;
  // No entries means zero frames; otherwise the frame count is the test override or the plan's
  // own, but at least 1. With a failure and 4 frames, frames 1 and 2 are published and frame 3 (3
  // > 4/2) fails. With 1 frame it fails before any chunk. With zero frames the plan is returned at
  // once, even when a failure is set.
  const std::size_t frames =
      plan.entries.empty() ? 0 : std::max<std::size_t>(1, pace.chunk_count.value_or(plan.chunks));
  const auto interval = plan.tempo == Tempo::slow ? pace.slow_chunk_interval : pace.chunk_interval;
  for (std::size_t frame = 1; frame <= frames; ++frame) {
    if (plan.failure && frame > frames / 2) {
      fail(run, *plan.failure);
      co_return std::nullopt;
    }
    publish_chunk(run, frame_parts(plan, frame, frames));
    // There is no pause after the last frame.
    if (frame < frames && !co_await pause(run, interval)) co_return std::nullopt;
  }
  co_return plan;
}

asio::awaitable<std::optional<AnswerPlan>> Agent::ask_upstream(Run& run, UpstreamConfig upstream) {
  // Stored on the Run so stop can abort it.
  run.upstream =
      std::make_shared<CompletionRequest>(executor_, std::move(upstream), context_of(run.request));
  // Held by the coroutine too, so stopping the run cannot free the request under its own feet.
  std::shared_ptr<CompletionRequest> request = run.upstream;
  std::string text;
  try {
    // The callback receives the whole text so far, and each chunk carries all of it as one
    // incomplete part.
    text = co_await request->run([this, &run](const std::string& so_far) {
      if (run.stopped) return;
      publish_chunk(run, json::array{json::object{{"content", so_far}, {"is_complete", false}}});
    });
  } catch (const UpstreamError& e) {
    // After a stop, the error is dropped silently, since the stop has already ended the run.
    if (run.stopped) co_return std::nullopt;
    conversation_.services().log(std::string("agent: ") + e.what());
    fail(run, e.what());
    co_return std::nullopt;
  }
  if (run.stopped) co_return std::nullopt;
  AnswerPlan plan;
  // An empty reply leaves entries empty, so complete publishes ai_complete but stores no message.
  if (!text.empty()) plan.entries.push_back(json::object{{"content", text}});
  co_return plan;
}

// Starts with the instruction; an answered message that cannot be found yields only that. For a
// reply, the thread root is added unless deleted, then up to 20 earlier thread messages; otherwise
// up to 20 earlier room messages. The answered message comes last. Messages whose plain text is
// only whitespace are skipped, and every role other than assistant is sent as "user".
std::vector<ChatTurn> Agent::context_of(const AnswerRequest& r) {
  messages::MessageStore& store = conversation_.store();
  std::vector<ChatTurn> turns{{"system", std::string(kInstruction)}};
  auto answered = store.find(r.room_id, r.triggering_message_id);
  if (!answered) return turns;

  std::vector<messages::Message> recent;
  if (answered->thread_root_id) {
    // A reply: the thread's root, then the replies before this one.
    if (auto root = store.find(r.room_id, *answered->thread_root_id); root && !root->deleted_at) {
      recent.push_back(*root);
    }
    messages::HistoryScope scope{r.room_id, answered->thread_root_id, false, false};
    auto page = store.page(scope, messages::Direction::before, answered->id, kContextMessages);
    for (auto& m : page.messages) recent.push_back(std::move(m));
  } else {
    messages::HistoryScope scope{r.room_id, std::nullopt, false, false};
    auto page = store.page(scope, messages::Direction::before, answered->id, kContextMessages);
    recent = std::move(page.messages);
  }
  recent.push_back(*answered);
  for (const auto& m : recent) {
    std::string text = messages::plain_text(m.content);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    turns.push_back({m.role == messages::kRoleAssistant ? "assistant" : "user", std::move(text)});
  }
  // An answered question goes on from the answer given.
  if (answered->question_answer) turns.push_back({"user", *answered->question_answer});
  return turns;
}

void Agent::publish_chunk(const Run& run, json::array parts) {
  json::object chunk = base_event(run, "ai_chunk_broadcast");
  chunk["content"] = frame_text(parts);
  chunk["messages_until_now"] = std::move(parts);
  conversation_.publish(run.request.room_id, chunk);
}

// ai_complete goes out before the answer is stored. A message is stored only when there are
// entries and the room still exists; idle and finish follow in every case.
void Agent::complete(Run& run, const AnswerPlan& plan) {
  const AnswerRequest& r = run.request;
  json::object complete = base_event(run, "ai_complete");
  complete["full_response"] = full_text(plan);
  conversation_.publish(r.room_id, complete);
  if (!plan.entries.empty()) {
    messages::Message answer;
    answer.room_id = r.room_id;
    answer.role = messages::kRoleAssistant;
    answer.content = content_parts(plan);
    answer.thread_root_id = r.thread_root_id;
    answer.triggering_message_id = r.triggering_message_id;
    answer.grounding_metadata = plan.grounding_metadata;
    // The room may have gone while the answer streamed.
    if (conversation_.rooms().find(r.room_id)) conversation_.post(std::move(answer));
  }
  status(run, "idle");
  finish(run);
}

// The error goes only to the asker, while the idle status goes to the whole room.
void Agent::fail(Run& run, const std::string& text) {
  const AnswerRequest& r = run.request;
  json::object error{{"event", "error"},
                     {"error", text},
                     {"code", "agent_error"},
                     {"triggering_message_id", r.triggering_message_id}};
  if (r.original_message_id) error["original_message_id"] = *r.original_message_id;
  conversation_.tell_user(r.asker_id, r.room_id, error);
  status(run, "idle");
  finish(run);
}

}  // namespace nimbrel::service::agent
