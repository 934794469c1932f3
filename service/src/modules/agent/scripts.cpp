#include "modules/agent/scripts.h"

#include <algorithm>
#include <string>

namespace nimbrel::service::agent {

namespace {

// Small chunks make the typing effect visible without flooding the socket.
constexpr std::size_t kEchoCharsPerChunk = 12;
constexpr std::size_t kDemoChunks = 60;
// The streaming benchmark's fixture: 20 kB in 500 frames.
constexpr std::size_t kLongAnswerBytes = 20'000;
constexpr std::size_t kLongAnswerChunks = 500;
constexpr std::size_t kSlowChunks = 40;

// A part holding only "content", which the stored form treats as plain text.
json::object text(std::string content) { return json::object{{"content", std::move(content)}}; }

// Wraps one text part in a plan; the chunk count is raised to at least 1, so a computed count of 0
// still streams one frame.
AnswerPlan plain(std::string content, std::size_t chunks) {
  AnswerPlan plan;
  plan.entries.push_back(text(std::move(content)));
  plan.chunks = std::max<std::size_t>(1, chunks);
  return plan;
}

// Returns the first run of non-whitespace; "  /echo hi" gives "/echo", and all-whitespace or empty
// input gives "".
std::string first_word(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_first_of(" \t\r\n", start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

// "/echo  hi" gives " hi" because only the single separator after the word is dropped; a message
// that is just the word gives "".
std::string rest_after_first_word(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_first_of(" \t\r\n", start);
  if (end == std::string_view::npos) return {};
  // One separator goes; the rest is the text as written.
  return std::string(text.substr(end + 1));
}

// Two parts: a plain lead-in sentence, then an ask_user question carrying question_id and three
// fixed options for the client to offer.
AnswerPlan ask(std::string_view question_id) {
  AnswerPlan plan;
  plan.entries.push_back(text("Before I draft anything, one question."));
  plan.entries.push_back(json::object{
      {"content", "Which document should I **start with**?"},
      {"msg_type", "ask_user"},
      {"question_id", question_id},
      {"options", json::array{"Launch checklist", "Budget review", "Hiring plan"}}});
  plan.chunks = 6;
  return plan;
}

// One ask_user part whose "fields" describe a form of text, number, toggle, select, radio and
// chips inputs; answer_to_question later receives the filled form as a JSON object of name to
// value.
AnswerPlan form(std::string_view question_id) {
  json::array fields{
      json::object{{"type", "text"},
                   {"name", "title"},
                   {"label", "Title"},
                   {"placeholder", "What is it called?"},
                   {"required", true}},
      json::object{{"type", "number"}, {"name", "budget"}, {"label", "Budget"}, {"default", 1000}},
      json::object{{"type", "toggle"}, {"name", "urgent"}, {"label", "Urgent"}, {"default", false}},
      json::object{{"type", "select"},
                   {"name", "region"},
                   {"label", "Region"},
                   {"options", json::array{"Europe", "Americas", "Asia Pacific"}}},
      json::object{
          {"type", "radio"},
          {"name", "tone"},
          {"label", "Tone"},
          {"default", "neutral"},
          {"options",
           json::array{json::object{{"value", "neutral"},
                                    {"label", "Neutral"},
                                    {"description", "Plain and factual"}},
                       json::object{{"value", "warm"},
                                    {"label", "Warm"},
                                    {"description", "Friendly, with a personal note"}}}}},
      json::object{
          {"type", "chips"},
          {"name", "channels"},
          {"label", "Channels"},
          {"required", true},
          {"multi", true},
          {"options",
           json::array{
               json::object{{"value", "email"}, {"label", "E-mail"}, {"preview", "Subject: ..."}},
               json::object{{"value", "chat"}, {"label", "Chat"}, {"preview", "Hi team, ..."}},
               json::object{{"value", "blog"}, {"label", "Blog"}, {"preview", "# A headline"}}}}},
  };
  AnswerPlan plan;
  plan.entries.push_back(json::object{{"content", "Fill in the brief and I will draft it."},
                                      {"msg_type", "ask_user"},
                                      {"question_id", question_id},
                                      {"fields", std::move(fields)}});
  plan.chunks = 4;
  return plan;
}

AnswerPlan steps() {
  AnswerPlan plan;
  auto& e = plan.entries;
  e.push_back(json::object{{"content", "Collecting the figures"}, {"msg_type", "step_start"}});
  e.push_back(json::object{{"content", ""},
                           {"msg_type", "tool_use"},
                           {"name", "search_documents"},
                           {"args_summary", "query: quarterly revenue"}});
  e.push_back(json::object{{"content", ""},
                           {"msg_type", "tool_result"},
                           {"name", "search_documents"},
                           {"result_summary", "3 documents found"},
                           {"is_error", false}});
  e.push_back(json::object{{"content", ""},
                           {"msg_type", "tool_use"},
                           {"name", "read_file"},
                           {"args_summary", "path: /finance/q4.xlsx"}});
  e.push_back(json::object{{"content", ""},
                           {"msg_type", "tool_result"},
                           {"name", "read_file"},
                           {"result_summary", "file not found"},
                           {"is_error", true}});
  e.push_back(json::object{
      {"content", ""},
      {"todos", json::array{json::object{{"content", "Find the reports"}, {"status", "completed"}},
                            json::object{{"content", "Add up the quarters"},
                                         {"status", "in_progress"}},
                            json::object{{"content", "Write the summary"}, {"status", "pending"}}}}});
  e.push_back(json::object{{"content", "Figures collected"}, {"msg_type", "step_end"}});
  e.push_back(json::object{
      {"code", "quarters = [120, 135, 150, 170]\nprint(sum(quarters))"}, {"language", "python"}});
  // Keyed by "outcome" and "output" with no "content"; the stored form files it as a code_result
  // part.
  e.push_back(json::object{{"outcome", "OUTCOME_OK"}, {"output", "575\n"}});
  e.push_back(text("The four quarters add up to **575**."));
  plan.chunks = 24;
  return plan;
}

// Appends numbered paragraphs until at least kLongAnswerBytes bytes exist, then cuts to exactly
// that size; the text is all ASCII, so the cut cannot split a character.
std::string long_answer() {
  std::string out;
  for (int n = 1; out.size() < kLongAnswerBytes; ++n) {
    out += "Paragraph " + std::to_string(n) +
           ": the stand-in streams this long answer to measure how fast frames travel from the "
           "agent to every window that follows the room.\n\n";
  }
  out.resize(kLongAnswerBytes);
  return out;
}

// Exercises headings, emphasis, a list, a table, fenced code, inline and display math, a diagram
// block and numbered citation links; citations 1 and 3 share one page, matching the two entries in
// the grounding sources set below.
constexpr std::string_view kDemoAnswer = R"(## Launch summary

Here is where things stand, in short:

- **Scope** is frozen for the first release.
- *Budget* is on track; see the table.
- Open questions are listed at the end.

| Area | Owner | Status |
|---|---|---|
| Design | Mia | Done |
| Build | Max | In progress |
| Launch | Olive | Planned |

```python
def runway(cash, burn):
    return cash / burn
```

The runway is $r = \frac{c}{b}$ months, and over a year the compound growth is

$$
g = (1 + r)^{12} - 1
$$

```mermaid
graph LR
  Plan --> Build --> Launch
```

The launch guide covers the checklist [1](https://docs.example.com/launch-guide?__vx_citation=1) and the rollback plan [2](https://status.example.com/rollback?__vx_citation=2); the same guide also lists the owners [3](https://docs.example.com/launch-guide?__vx_citation=3).)";

}  // namespace

// Commands match exactly and case-sensitively, so "/Echo" or "/echoing" gets the demo answer.
AnswerPlan scripted_answer(std::string_view message_text, std::string_view question_id) {
  const std::string word = first_word(message_text);
  if (word == "/echo") {
    std::string said = rest_after_first_word(message_text);
    if (said.empty()) said = "Nothing to echo.";
    // One frame per 12 bytes, rounded up: a 25-byte echo gives (25 + 11) / 12 = 3 chunks.
    return plain(said, (said.size() + kEchoCharsPerChunk - 1) / kEchoCharsPerChunk);
  }
  if (word == "/ask") return ask(question_id);
  if (word == "/form") return form(question_id);
  if (word == "/steps") return steps();
  if (word == "/fail") {
    // Streams as usual, but the failure text makes streaming stop half way and nothing be stored.
    AnswerPlan plan = plain(
        "Let me look that up. First the overview, then the details of each part of the plan, and "
        "finally a summary of what to do next.",
        10);
    plan.failure = "The agent ran into a problem and stopped answering.";
    return plan;
  }
  if (word == "/slow") {
    AnswerPlan plan = plain(
        "This answer takes its time, so there is a moment to press Stop while it is still being "
        "written. Each piece arrives after a pause, the way a long answer from a busy model does.",
        kSlowChunks);
    plan.tempo = Tempo::slow;
    return plan;
  }
  // Built directly rather than through plain, so both the entries and the chunk count stay at
  // zero.
  if (word == "/empty") {
    AnswerPlan plan;
    plan.chunks = 0;
    return plan;
  }
  if (word == "/long") return plain(long_answer(), kLongAnswerChunks);
  // The demo plan is the only one given grounding metadata.
  AnswerPlan plan = plain(std::string(kDemoAnswer), kDemoChunks);
  plan.grounding_metadata = json::object{
      {"sources", json::array{json::object{{"url", "https://docs.example.com/launch-guide"},
                                           {"title", "Launch guide"}},
                              json::object{{"url", "https://status.example.com/rollback"},
                                           {"title", "Rollback plan"}}}}};
  return plan;
}

// A non-empty JSON object answer is listed one bullet per field, strings unquoted and other values
// serialized: {"title":"X","budget":1000} gives "- **title**: X" and "- **budget**: 1000".
// Anything else, including "{}" and plain option labels, is echoed whole in bold.
AnswerPlan answer_to_question(std::string_view answer) {
  std::string text_out = "Thanks, noted: ";
  json::value parsed;
  boost::system::error_code ec;
  parsed = json::parse(answer, ec);
  if (!ec && parsed.is_object() && !parsed.as_object().empty()) {
    text_out += "\n";
    for (const auto& [name, value] : parsed.as_object()) {
      text_out += "\n- **" + std::string(name) + "**: " +
                  (value.is_string() ? std::string(value.as_string()) : json::serialize(value));
    }
  } else {
    text_out += "**" + std::string(answer) + "**.";
  }
  text_out += "\n\nI will continue from here.";
  return plain(text_out, 8);
}

}  // namespace nimbrel::service::agent
