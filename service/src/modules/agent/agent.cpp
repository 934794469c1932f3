#include "modules/agent/agent.h"

#include <algorithm>

namespace nimbrel::service::agent {

namespace {
// How long a held answer waits at most before it checks again for a release.
constexpr auto kHoldRecheck = std::chrono::hours(1);
}  // namespace

struct Agent::Run {
  Run(AnswerRequest r, asio::any_io_executor ex) : request(std::move(r)), timer(ex) {}
  AnswerRequest request;
  asio::steady_timer timer;
  bool stopped = false;
  bool waiting_for_release = false;
};

Agent::Agent(messages::Conversation& conversation, asio::any_io_executor executor)
    : conversation_(conversation), executor_(std::move(executor)) {}

Agent::~Agent() { stop_all(); }

void Agent::start(AnswerRequest request) {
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
  runs_.erase(it);
}

bool Agent::cancel(const std::string& triggering_message_id) {
  auto it = runs_.find(triggering_message_id);
  if (it == runs_.end()) return false;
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
  }
  runs_.clear();
}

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

asio::awaitable<bool> Agent::pause(Run& run, std::chrono::milliseconds delay) {
  if (run.stopped) co_return false;
  if (delay.count() > 0) {
    run.timer.expires_after(delay);
    boost::system::error_code ec;
    co_await run.timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return !run.stopped;
}

void Agent::finish(const Run& run) {
  auto it = runs_.find(run.request.triggering_message_id);
  if (it != runs_.end() && it->second.get() == &run) runs_.erase(it);
}

asio::awaitable<void> Agent::stream(std::shared_ptr<Run> run) {
  const AnswerRequest& r = run->request;
  const AnswerPlan& plan = r.plan;
  try {
    status(*run, "pending");
    if (!co_await pause(*run, pace.step_delay)) co_return;
    status(*run, "thinking");
    while (hold_ && !run->stopped) {
      run->waiting_for_release = true;
      run->timer.expires_after(kHoldRecheck);
      boost::system::error_code ec;
      co_await run->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      run->waiting_for_release = false;
    }
    if (!co_await pause(*run, pace.step_delay)) co_return;

    const std::size_t frames =
        plan.entries.empty() ? 0 : std::max<std::size_t>(1, pace.chunk_count.value_or(plan.chunks));
    const auto interval =
        plan.tempo == Tempo::slow ? pace.slow_chunk_interval : pace.chunk_interval;
    for (std::size_t frame = 1; frame <= frames; ++frame) {
      if (plan.failure && frame > frames / 2) {
        json::object error{{"event", "error"},
                           {"error", *plan.failure},
                           {"code", "agent_error"},
                           {"triggering_message_id", r.triggering_message_id}};
        if (r.original_message_id) error["original_message_id"] = *r.original_message_id;
        conversation_.tell_user(r.asker_id, r.room_id, error);
        status(*run, "idle");
        finish(*run);
        co_return;
      }
      json::array parts = frame_parts(plan, frame, frames);
      json::object chunk = base_event(*run, "ai_chunk_broadcast");
      chunk["content"] = frame_text(parts);
      chunk["messages_until_now"] = std::move(parts);
      conversation_.publish(r.room_id, chunk);
      if (frame < frames && !co_await pause(*run, interval)) co_return;
    }
    if (run->stopped) co_return;

    json::object complete = base_event(*run, "ai_complete");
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
    status(*run, "idle");
  } catch (const std::exception& e) {
    conversation_.services().log(std::string("agent: answer failed: ") + e.what());
  }
  finish(*run);
}

}  // namespace nimbrel::service::agent
