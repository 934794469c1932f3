/*
 * Turns an AnswerPlan's entries into what the chat stream and the stored message need. frame_parts
 * reveals a growing prefix of the plan for frame k of n, measured in units: the bytes of a part's
 * growing field, or one unit for a part that appears whole, with text cut only where a UTF-8
 * character starts. frame_text joins the plain-text parts of such a frame into a chunk's content,
 * and full_text does the same for the whole plan. content_parts builds the stored message parts,
 * filling in a line of text for tool calls, tool results and plans that carry none.
 */
#include "modules/agent/answer_plan.h"

namespace nimbrel::service::agent {

namespace {

// The field of a part that grows while it streams; parts without one appear whole.
const char* growing_field(const json::object& entry) {
  // The checks run in order, so an entry with code grows its code even if it also has a name, and
  // a code result grows its output.
  if (entry.contains("code")) return "code";
  if (entry.contains("outcome")) return "output";
  if (entry.contains("options") || entry.contains("fields") || entry.contains("todos") ||
      entry.contains("name"))
    return nullptr;
  return "content";
}

// Each part counts at least one unit, so even an empty one shows up in some frame; content "Hello"
// counts 5.
std::size_t units_of(const json::object& entry) {
  const char* field = growing_field(entry);
  if (field == nullptr) return 1;
  const auto* v = entry.if_contains(field);
  std::size_t n = v && v->is_string() ? v->as_string().size() : 0;
  return n == 0 ? 1 : n;
}

// Backs `n` off to the start of a UTF-8 character.
std::size_t utf8_floor(std::string_view text, std::size_t n) {
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // Continuation bytes have the form 10xxxxxx; for "aé" (61 C3 A9) a cut at 2 lands on A9 and
  // backs off to 1, giving "a".
  return n;
}

// Tool and step lines carry msg_type, so they stay out of chunk text even when they have content.
bool is_plain_text(const json::object& entry) {
  const char* field = growing_field(entry);
  return field != nullptr && std::string_view(field) == "content" && !entry.contains("msg_type");
}

// The line a tool call, its result or a plan shows when the part has no text of its own.
std::string derived_text(const json::object& e) {
  auto str = [&](const char* key) {
    const auto* v = e.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
  };
  const std::string type = str("msg_type");
  if (type == "tool_use") {
    std::string args = str("args_summary");
    return str("name") + (args.empty() ? "" : ": " + args);
  }
  if (type == "tool_result") {
    const auto* err = e.if_contains("is_error");
    bool failed = err && err->is_bool() && err->as_bool();
    return str("name") + ": " + (failed ? "Error \u2014 " : "") + str("result_summary");
  }
  if (const auto* todos = e.if_contains("todos"); todos && todos->is_array()) {
    if (todos->as_array().empty()) return "Plan updated";
    std::string out;
    for (const auto& t : todos->as_array()) {
      const auto& o = t.as_object();
      std::string status(o.at("status").as_string());
      std::string text(o.at("content").as_string());
      if (!out.empty()) out += "\n";
      out += status == "completed"   ? "[x] ~~" + text + "~~"
             : status == "in_progress" ? "[>] " + text
                                       : "[ ] " + text;
    }
    return out;
  }
  return {};
}

}  // namespace

json::array frame_parts(const AnswerPlan& plan, std::size_t frame, std::size_t frames) {
  std::size_t total = 0;
  for (const auto& e : plan.entries) total += units_of(e);
  if (frames == 0) frames = 1;
  // shown is the rounded-up share of all units; a 5-byte text plus one whole part (total 6) over 4
  // frames shows 2, 3, 5 and 6 units: "He", "Hel", the full text, then both parts.
  std::size_t shown = frame >= frames ? total : (total * frame + frames - 1) / frames;
  if (shown == 0 && total > 0) shown = 1;

  json::array out;
  for (const auto& e : plan.entries) {
    if (shown == 0) break;
    std::size_t units = units_of(e);
    json::object part = e;
    if (units <= shown) {
      part["is_complete"] = true;
      shown -= units;
    } else {
      // Reached only when units > shown ≥ 1, so the field holds a string of at least two bytes.
      const char* field = growing_field(e);
      std::string_view text = part.at(field).as_string();
      part[field] = std::string(text.substr(0, utf8_floor(text, shown)));
      part["is_complete"] = false;
      shown = 0;
    }
    out.push_back(std::move(part));
  }
  return out;
}

std::string frame_text(const json::array& parts) {
  std::string out;
  for (const auto& p : parts) {
    const auto& o = p.as_object();
    if (!is_plain_text(o)) continue;
    // Parts are separated by a blank line.
    if (!out.empty()) out += "\n\n";
    out += o.at("content").as_string();
  }
  return out;
}

// Gives the same text as the last frame, since a frame at or past frames shows every part whole.
std::string full_text(const AnswerPlan& plan) {
  json::array all;
  for (const auto& e : plan.entries) all.push_back(e);
  return frame_text(all);
}

json::array content_parts(const AnswerPlan& plan) {
  json::array out;
  for (const auto& e : plan.entries) {
    json::object part;
    if (const auto* code = e.if_contains("code")) {
      part = json::object{{"type", "code"}, {"code", *code}};
      if (const auto* lang = e.if_contains("language")) part["language"] = *lang;
    } else if (const auto* outcome = e.if_contains("outcome")) {
      part = json::object{{"type", "code_result"}, {"outcome", *outcome}};
      if (const auto* output = e.if_contains("output")) part["output"] = *output;
    } else {
      // Text parts keep the entry's other fields, such as msg_type, name and is_error, with
      // content moved into text.
      part = e;
      part.erase("content");
      part["type"] = "text";
      const auto* content = e.if_contains("content");
      part["text"] = content && content->is_string() && !content->as_string().empty()
                         ? std::string(content->as_string())
                         : derived_text(e);
    }
    // Stored parts are always marked complete, unlike the parts of a frame.
    part["is_complete"] = true;
    out.push_back(std::move(part));
  }
  return out;
}

}  // namespace nimbrel::service::agent
