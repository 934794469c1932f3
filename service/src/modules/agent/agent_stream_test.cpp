// The agent's answers as a client sees them on the chat stream: the order of events for each
// script, chunks that each hold the whole answer so far, the stored answer and its placement,
// and stopping, regenerating and answering questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "modules/agent/agent_test_support.h"
#include "modules/messages/message_store.h"

namespace nimbrel::service::agent {
namespace {

using messages::testing::HttpResult;
using testing::kFullAnswer;

// Each test starts with a thread room owned by owner and a chat stream already joined to it, so
// the events of every message the test sends arrive on socket.
class AgentStreamTest : public testing::AgentFixture {
 protected:
  AgentStreamTest() {
    room = create_room(owner, "agent-thread", /*thread=*/true);
    socket = join_stream(owner, room);
  }

  // Sends `text` and reads events until the answer is over (idle).
  std::vector<json::object> ask(const std::string& text, const std::string& client_id) {
    // Every sequence the tests expect, the error and empty ones included, ends in status_update
    // idle, so reading up to it collects one whole answer and leaves the stream clear for the
    // next.
    say(*socket, room, text, client_id);
    return events_until(*socket, is("status_update", "idle"));
  }

  std::string room;
  std::unique_ptr<messages::testing::GatewayClient> socket;
};

TEST_F(AgentStreamTest, EveryScriptFollowsTheEventSequence) {
  struct Case {
    std::string text;
    std::vector<std::string> sequence;
  };
  // Any text without a known command takes the full path too. "/empty" ends with no chunks and no
  // stored answer; "/fail" streams at least one chunk before its error, since shape folds a run of
  // chunks into one entry.
  const std::vector<Case> cases{
      {"/echo Hello *there*, this is a longer line of text", kFullAnswer},
      {"/ask", kFullAnswer},
      {"/form", kFullAnswer},
      {"/steps", kFullAnswer},
      {"/slow", kFullAnswer},
      {"/long", kFullAnswer},
      {"What is the plan?", kFullAnswer},
      {"/empty",
       {"message_accepted", "new_message:user", "status_update:pending", "status_update:thinking",
        "ai_complete", "status_update:idle"}},
      {"/fail",
       {"message_accepted", "new_message:user", "status_update:pending", "status_update:thinking",
        "ai_chunk_broadcast*", "error", "status_update:idle"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // n counts cases, so each message gets its own client id; the third case sends
    // "1700000000000-1002".
    const std::string client_id = "1700000000000-" + std::to_string(1000 + n++);
    auto events = ask(c.text, client_id);
    EXPECT_EQ(shape(events), c.sequence);

    // The stored user message carries the client's id as original_message_id.
    const json::object* user = find(events, "new_message", "user");
    ASSERT_NE(user, nullptr);
    const std::string m = str(*user, "id");
    EXPECT_EQ(str(*user, "original_message_id"), client_id);
    std::string previous;
    for (const auto& e : events) {
      const std::string name = str(e, "event");
      // Status and agent events all name the user message both as trigger and as thread root, so
      // in a thread room the answer hangs under the question.
      if (name == "status_update" || name.starts_with("ai_")) {
        EXPECT_EQ(str(e, "triggering_message_id"), m) << e;
        EXPECT_EQ(str(e, "thread_root_id"), m) << e;
      }
      if (name == "status_update") {
        EXPECT_EQ(str(e, "original_message_id"), client_id);
      }
      if (name == "ai_chunk_broadcast") {
        // Each chunk holds the answer so far: never empty, and growing.
        EXPECT_FALSE(e.at("messages_until_now").as_array().empty());
        const std::string content = str(e, "content");
        EXPECT_TRUE(content.starts_with(previous)) << previous << " / " << content;
        previous = content;
      }
    }
    // Only complete answers are stored; then the answer's id sorts after the question's,
    // ai_complete's full_response equals the last chunk, and the reply metadata counts one reply
    // whose first participant is the agent.
    if (const json::object* answer = find(events, "new_message", "assistant")) {
      EXPECT_EQ(str(*answer, "thread_root_id"), m);
      EXPECT_EQ(str(*answer, "triggering_message_id"), m);
      EXPECT_GT(str(*answer, "id"), m);
      EXPECT_EQ(str(*find(events, "ai_complete"), "full_response"), previous);
      const json::object* meta = find(events, "reply_metadata_update");
      EXPECT_EQ(str(*meta, "thread_root_id"), m);
      EXPECT_EQ(meta->at("total_reply_count"), 1);
      EXPECT_EQ(meta->at("first_participant_ids").at(0), messages::kAgentUserId.data());
    }
    // For "/fail" the error is tied to the sender's message by the client id.
    if (const json::object* error = find(events, "error")) {
      EXPECT_EQ(str(*error, "code"), "agent_error");
      EXPECT_EQ(str(*error, "original_message_id"), client_id);
    }
  }
}

TEST_F(AgentStreamTest, ScriptsAnswerWithTheirContent) {
  // EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning void;
  // a missing answer yields an empty array and the checks below fail instead.
  auto stored = [&](const std::string& text, const std::string& id) {
    auto events = ask(text, id);
    const json::object* answer = find(events, "new_message", "assistant");
    EXPECT_NE(answer, nullptr);
    return answer ? answer->at("content").as_array() : json::array{};
  };

  // The echo script drops the command and returns the rest verbatim in one part, markdown
  // included.
  json::array echo = stored("/echo **bold** and `code` stay as written", "1-0001");
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].at("text"), "**bold** and `code` stay as written");

  json::array steps = stored("/steps", "1-0002");
  // Kinds are "type/msg_type", so code parts, which have no msg_type, appear as "code/" and
  // "code_result/".
  std::set<std::string> kinds;
  bool failed_tool = false;
  for (const auto& p : steps) {
    const auto& o = p.as_object();
    kinds.insert(str(o, "type") + "/" + str(o, "msg_type"));
    if (str(o, "msg_type") == "tool_result" && o.at("is_error") == true) failed_tool = true;
  }
  EXPECT_TRUE(failed_tool);
  for (const char* kind : {"text/step_start", "text/tool_use", "text/tool_result", "text/step_end",
                           "code/", "code_result/"})
    EXPECT_TRUE(kinds.contains(kind)) << kind;

  json::array form = stored("/form", "1-0003");
  std::set<std::string> field_types;
  // The form's last part lists its fields; one of each of six field types is required.
  for (const auto& f : form.back().at("fields").as_array())
    field_types.insert(std::string(f.at("type").as_string()));
  EXPECT_EQ(field_types,
            (std::set<std::string>{"text", "number", "toggle", "select", "radio", "chips"}));

  // Other text gets the demo answer, whose first part holds a heading, a table, code blocks, math
  // and citations.
  const std::string demo(stored("Tell me about the launch", "1-0004")[0].at("text").as_string());
  for (const char* piece : {"## ", "| Area |", "```python", "```mermaid", "$$", "$r = "})
    EXPECT_NE(demo.find(piece), std::string::npos) << piece;
  // Two sources, one of them cited twice.
  EXPECT_EQ(std::count(demo.begin(), demo.end(), '['), 3);
  // Each cited source's link must survive into the text with its query value.
  EXPECT_NE(demo.find("launch-guide?__vx_citation=1"), std::string::npos);
  EXPECT_NE(demo.find("launch-guide?__vx_citation=3"), std::string::npos);
}

TEST_F(AgentStreamTest, LongAnswerStreamsTwentyKilobytesInFiveHundredChunks) {
  auto events = ask("/long", "1-0001");
  std::size_t chunks = 0;
  // Adding a bool counts 0 or 1; 500 chunks for 20,000 bytes is 40 bytes per chunk on average.
  for (const auto& e : events) chunks += str(e, "event") == "ai_chunk_broadcast";
  EXPECT_EQ(chunks, 500u);
  EXPECT_EQ(str(*find(events, "ai_complete"), "full_response").size(), 20'000u);
}

TEST_F(AgentStreamTest, CancelStopsTheStreamAndStoresNothing) {
  // Holding the agent keeps the answer at thinking, so the cancel goes out before any chunk and
  // the next event must be ai_cancelled.
  test_post("/__test/agent/hold");
  say(*socket, room, "/echo never stored", "1-0001");
  auto events = events_until(*socket, is("status_update", "thinking"));
  const std::string m = str(*find(events, "new_message", "user"), "id");
  // cancel_message names the answer by the user message that triggered it.
  command(*socket, room, "cancel_message", {{"triggering_message_id", m}});
  json::object cancelled = next_event(*socket);
  EXPECT_EQ(str(cancelled, "event"), "ai_cancelled");
  EXPECT_EQ(str(cancelled, "triggering_message_id"), m);
  EXPECT_EQ(str(cancelled, "thread_root_id"), m);
  test_post("/__test/agent/release");
  // After release, 300 ms of silence shows the held run sent nothing further, not even an idle
  // status, and history holds only the question.
  EXPECT_FALSE(socket->read(std::chrono::milliseconds(300)).has_value());
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)),
            std::vector<std::string>{m});
}

TEST_F(AgentStreamTest, RegenerateReplacesTheEarlierAnswer) {
  auto first = ask("/echo again", "1-0001");
  const std::string m = str(*find(first, "new_message", "user"), "id");
  const std::string a1 = str(*find(first, "new_message", "assistant"), "id");

  // Regenerating deletes the earlier answer on the stream before the new one arrives; the new id
  // sorts after the old, and history keeps one answer.
  command(*socket, room, "regenerate_message",
          {{"triggering_message_id", m}, {"timezone", "Europe/Berlin"}});
  auto second = events_until(*socket, is("status_update", "idle"));
  ASSERT_NE(find(second, "message_deleted"), nullptr);
  EXPECT_EQ(str(*find(second, "message_deleted"), "message_id"), a1);
  const json::object* again = find(second, "new_message", "assistant");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(str(*again, "triggering_message_id"), m);
  const std::string a2 = str(*again, "id");
  EXPECT_GT(a2, a1);
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)),
            (std::vector<std::string>{m, a2}));

  // Regenerating while an answer streams stops it without "ai_cancelled" (the client would
  // ignore the new answer for a while after one).
  test_post("/__test/agent/hold");
  command(*socket, room, "regenerate_message", {{"triggering_message_id", m}});
  events_until(*socket, is("status_update", "thinking"));
  // This regenerate arrives while the previous one is held at thinking; after release, history
  // still has just the question and one answer.
  command(*socket, room, "regenerate_message", {{"triggering_message_id", m}});
  test_post("/__test/agent/release");
  auto third = events_until(*socket, is("status_update", "idle"));
  EXPECT_EQ(find(third, "ai_cancelled"), nullptr);
  EXPECT_EQ(ids_of(history(room, "direction=before&replies_view=false", owner)).size(), 2u);

  // Only who sent the message may have it answered again.
  add(room, owner, member, "MEMBER");
  auto other = join_stream(member, room);
  command(*other, room, "regenerate_message", {{"triggering_message_id", m}});
  // The member's refusal arrives on their own stream as an error event with code forbidden.
  json::object refused = next_event(*other);
  EXPECT_EQ(str(refused, "event"), "error");
  EXPECT_EQ(str(refused, "code"), "forbidden");
}

TEST_F(AgentStreamTest, AnsweringAQuestionContinuesOnceUnderTheQuestion) {
  // "/ask" stores a question card as the assistant message; the answer is addressed to that card's
  // id, not to the user message.
  auto asked = ask("/ask", "1-0001");
  const json::object* question = find(asked, "new_message", "assistant");
  ASSERT_NE(question, nullptr);
  const std::string q = str(*question, "id");
  const std::string m = str(*find(asked, "new_message", "user"), "id");

  command(*socket, room, "answer_question",
          {{"triggering_message_id", q}, {"answer", "Budget review"}});
  auto answered = events_until(*socket, is("status_update", "idle"));
  const json::object* follow_up = find(answered, "new_message", "assistant");
  ASSERT_NE(follow_up, nullptr);
  // The follow-up is triggered by the card but stays in the thread rooted at the user message, and
  // its status events name the card too.
  EXPECT_EQ(str(*follow_up, "triggering_message_id"), q);
  EXPECT_EQ(str(*follow_up, "thread_root_id"), m);
  EXPECT_NE(follow_up->at("content").at(0).at("text").as_string().find("Budget review"),
            std::string::npos);
  EXPECT_EQ(str(*find(answered, "status_update"), "triggering_message_id"), q);

  // A second answer to the same card is refused with already_answered instead of starting another
  // follow-up.
  command(*socket, room, "answer_question",
          {{"triggering_message_id", q}, {"answer", "Hiring plan"}});
  json::object refused = next_event(*socket);
  EXPECT_EQ(str(refused, "event"), "error");
  EXPECT_EQ(str(refused, "code"), "already_answered");

  // A reload shows the card answered.
  HttpResult one = get("/api/v1/messages/" + room + "/" + q, owner);
  ASSERT_EQ(one.status, 200) << one.body;
  // The card's answer is stored in its second content part, so a reload shows it.
  EXPECT_EQ(one.json().at("message").at("content").at(1).at("answer"), "Budget review");
}

TEST_F(AgentStreamTest, AgentAnswersInChannelsOnlyWhenMentioned) {
  // A plain channel, not a thread: without a mention the sender sees only the accept and the
  // message itself.
  std::string channel = create_room(owner, "general");
  auto s = join_stream(owner, channel);
  auto second = join_stream(owner, channel);
  say(*s, channel, "no agent here", "1-0001");
  EXPECT_EQ(str(next_event(*s), "event"), "message_accepted");
  EXPECT_EQ(str(next_event(*s), "event"), "new_message");
  // The second stream on the same channel goes to events_before_signal; an empty result means no
  // agent event followed on s.
  EXPECT_TRUE(events_before_signal(*s, *second, channel).empty());

  // The mention is sent as inline markup with the agent's id and as a mentions entry; with it the
  // echo script answers in the channel.
  say(*s, channel, "{@}[Nimbrel](" + std::string(messages::kAgentUserId) + ") /echo hi", "1-0002",
      {{"mentions",
        json::array{json::object{{"name", "Nimbrel"}, {"id", messages::kAgentUserId}}}}});
  auto events = events_until(*s, is("status_update", "idle"));
  EXPECT_NE(find(events, "new_message", "assistant"), nullptr);
}

}  // namespace
}  // namespace nimbrel::service::agent
