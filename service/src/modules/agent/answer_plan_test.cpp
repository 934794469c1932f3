// Cutting an answer into frames: every frame holds the answer so far, frames only grow, the last
// is the whole answer, and text is never cut inside a character.

#include <gtest/gtest.h>

#include "modules/agent/answer_plan.h"
#include "modules/agent/scripts.h"

namespace nimbrel::service::agent {
namespace {

// Accepts a byte string only if each lead byte's high bits (0xxxxxxx, 110xxxxx, 1110xxxx,
// 11110xxx) give a length of 1 to 4 and every following byte of that sequence is 10xxxxxx; for
// example 0xC3 >> 5 is 6, so 0xC3 starts a 2-byte sequence.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A lead byte with no valid pattern, or a sequence running past the end (a character cut short
    // by a frame), fails.
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Runs one multi-part scripted plan and one single text part with 2-, 3- and 4-byte characters
// through several frame counts, from one frame to 500.
TEST(AnswerPlan, FramesGrowToTheWholeAnswer) {
  AnswerPlan mixed = scripted_answer("/steps", "q-1");
  AnswerPlan accents;
  accents.entries.push_back(json::object{{"content", "Grüße aus Köln — 東京 🚀 done"}});
  for (const AnswerPlan* plan : {&mixed, &accents}) {
    for (std::size_t frames : {1u, 2u, 7u, 40u, 500u}) {
      SCOPED_TRACE(frames);
      std::string previous_text;
      std::size_t previous_parts = 0;
      for (std::size_t f = 1; f <= frames; ++f) {
        json::array parts = frame_parts(*plan, f, frames);
        // frame_parts promises at least one part for a non-empty plan, so an empty frame is a
        // failure.
        ASSERT_FALSE(parts.empty());
        EXPECT_GE(parts.size(), previous_parts);
        const std::string text = frame_text(parts);
        // Each frame's text must extend the previous frame's text, never rewrite it.
        EXPECT_TRUE(text.starts_with(previous_text));
        EXPECT_TRUE(valid_utf8(text)) << text;
        previous_text = text;
        previous_parts = parts.size();
      }
      // The final frame must hold every entry of the plan, each with "is_complete" true.
      json::array last = frame_parts(*plan, frames, frames);
      EXPECT_EQ(last.size(), plan->entries.size());
      for (const auto& p : last) EXPECT_EQ(p.at("is_complete"), true);
      // After the loop previous_text is the last frame's text, which must equal the whole answer.
      EXPECT_EQ(previous_text, full_text(*plan));
    }
  }
}

TEST(AnswerPlan, StoredPartsFollowTheStreamedKinds) {
  json::array parts = content_parts(scripted_answer("/steps", "q-1"));
  // An empty msg_type asks for a part with no "msg_type" key at all, not one whose msg_type is
  // empty.
  auto find = [&](std::string_view type, std::string_view msg_type) -> const json::object* {
    for (const auto& p : parts) {
      const auto& o = p.as_object();
      const auto* m = o.if_contains("msg_type");
      if (o.at("type").as_string() == type &&
          (msg_type.empty() ? m == nullptr : m && m->is_string() && m->as_string() == msg_type))
        return &o;
    }
    return nullptr;
  };
  ASSERT_NE(find("code", ""), nullptr);
  EXPECT_EQ(find("code", "")->at("language"), "python");
  ASSERT_NE(find("code_result", ""), nullptr);
  EXPECT_EQ(find("code_result", "")->at("outcome"), "OUTCOME_OK");
  // Parts streamed without text get the line the client would derive.
  EXPECT_EQ(find("text", "tool_use")->at("text"), "search_documents: query: quarterly revenue");
  bool failed = false;
  for (const auto& p : parts) {
    const auto* t = p.as_object().if_contains("text");
    // A failed tool result is stored as "name: Error — summary".
    if (t && *t == "read_file: Error \u2014 file not found") failed = true;
  }
  EXPECT_TRUE(failed);
  for (const auto& p : parts) {
    if (p.as_object().contains("todos")) {
      EXPECT_EQ(p.at("text"), "[x] ~~Find the reports~~\n[>] Add up the quarters\n[ ] Write the summary");
    }
  }
}

}  // namespace
}  // namespace nimbrel::service::agent
