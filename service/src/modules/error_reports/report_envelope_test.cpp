/*
 * Exercises parse_envelope from outside: one well-formed envelope mixing items with and without a
 * "length", a table of malformed inputs whose EnvelopeError text must contain a given phrase, and
 * payloads checked for the field they come back under and for serialising back to valid JSON.
 * Every input is built as raw bytes, so newlines and non-UTF-8 bytes are exact.
 */
#include "modules/error_reports/report_envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel::service::error_reports {
namespace {

// Five items cover each payload path: a JSON event framed by its measured length, a client report
// taken as the rest of its line, a binary and a text attachment framed by length, and a session
// whose length is 0.
TEST(ReportEnvelope, KeepsJsonPayloadsAsJsonAndOthersAsTextOrEncoded) {
  const std::string event = R"({"event_id":"abc","request":{"url":"http://x/?ticket=[Filtered]"}})";
  // The count constructor is needed because the literal holds a zero byte; building from a plain C
  // string would stop there and leave fewer than the 7 bytes the item header announces.
  const std::string binary("\x89PNG\x00\xff\n", 7);
  const std::string envelope =
      R"({"event_id":"abc","dsn":"http://k@h/1","sent_at":"2026-01-23T10:00:00.000Z"})"
      "\n"
      R"({"type":"event","length":)" +
      std::to_string(event.size()) + "}\n" + event +
      "\n"
      // No length: the payload is the rest of the line.
      R"({"type":"client_report"})"
      "\n"
      R"({"timestamp":1,"discarded_events":[]})"
      "\n"
      // A length lets the payload hold newlines and any byte.
      R"({"type":"attachment","length":7,"filename":"a.png"})"
      "\n" +
      binary + "\n" + R"({"type":"attachment","length":5})" + "\nhello" + "\n" +
      R"({"type":"session","length":0})" + "\n\n";

  const json::object parsed = parse_envelope(envelope);
  EXPECT_EQ(parsed.at("header").at("event_id"), "abc");
  const json::array& items = parsed.at("items").as_array();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].at("header").at("type"), "event");
  // The event comes back as parsed JSON, so it is compared with json::parse of the same text
  // rather than with the raw string.
  EXPECT_EQ(items[0].at("payload"), json::parse(event));
  EXPECT_EQ(items[1].at("payload").at("timestamp"), 1);
  // These bytes are not valid UTF-8, so the payload appears under "base64url", while extra header
  // fields such as "filename" are kept.
  EXPECT_EQ(items[2].at("base64url"), "iVBORwD_Cg");
  EXPECT_EQ(items[2].at("header").at("filename"), "a.png");
  // Exactly five bytes after the header are read, and since they are plain UTF-8 that is not JSON
  // they come back under "text".
  EXPECT_EQ(items[3].at("text"), "hello");
  // A length of 0 gives an empty payload, which comes back as a JSON null under "payload".
  EXPECT_TRUE(items[4].at("payload").is_null());

  // A header alone is a valid (empty) envelope, with or without a closing newline.
  EXPECT_TRUE(parse_envelope("{}").at("items").as_array().empty());
  // A final newline after the header is not taken as an empty item header, whereas the
  // blank-item-header case below shows a blank line followed by more data is refused.
  EXPECT_TRUE(parse_envelope("{}\n").at("items").as_array().empty());
}

// Each case must throw EnvelopeError with the case's phrase in its message; item numbers in
// messages count from 1 for the first item after the envelope header.
TEST(ReportEnvelope, RefusesMalformedInputWithAReadableReason) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;  // part of the message
  };
  std::string many = "{}\n";
  // The loop runs kMaxEnvelopeItems + 1 times, so with a limit of 100 it appends 101 type/payload
  // pairs, one more than allowed.
  for (std::size_t i = 0; i <= kMaxEnvelopeItems; ++i) many += "{\"type\":\"x\"}\n{}\n";
  // Cases reach each check in turn: absent or non-object header, a malformed item header, missing
  // or non-string type, a length that is negative, fractional, beyond the input or the largest
  // 64-bit value, a payload not followed by a newline where its length ends, a blank item header,
  // a failure in item 2, too many items, and invalid UTF-8 in the header.
  const std::vector<Case> cases = {
      {"empty", "", "envelope header is missing"},
      {"header not json", "hello\n", "envelope header is not valid JSON"},
      {"header not an object", "[1]\n", "envelope header must be a JSON object"},
      {"item header not json", "{}\n{type:event}\n{}", "Item 1 header is not valid JSON"},
      {"item without type", "{}\n{\"length\":2}\n{}", "needs a \"type\""},
      {"type not a text", "{}\n{\"type\":5}\n{}", "needs a \"type\""},
      {"negative length", "{}\n{\"type\":\"event\",\"length\":-1}\n", "non-negative integer"},
      {"fractional length", "{}\n{\"type\":\"event\",\"length\":1.5}\nx", "non-negative integer"},
      {"length past the end", "{}\n{\"type\":\"event\",\"length\":10}\n{}", "larger than"},
      {"huge length", "{}\n{\"type\":\"event\",\"length\":18446744073709551615}\n", "larger than"},
      {"payload longer than length", "{}\n{\"type\":\"event\",\"length\":2}\n{}}\n",
       "longer than its \"length\""},
      {"blank item header", "{}\n\n{\"type\":\"event\"}\n{}", "Item 1 header is missing"},
      {"second item broken", "{}\n{\"type\":\"event\"}\n{}\n{\"type\":", "Item 2 header"},
      {"too many items", many, "at most"},
      {"invalid utf-8 header", "{\"a\":\"\xff\"}\n", "not valid JSON"},
  };
  // An accepted input is recorded as a failure, and any exception other than EnvelopeError escapes
  // and fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse_envelope(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EnvelopeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // One byte over kMaxEnvelopeBytes is enough for refusal, here with an input made only of spaces.
  EXPECT_THROW(parse_envelope(std::string(kMaxEnvelopeBytes + 1, ' ')), EnvelopeError);
}

TEST(ReportEnvelope, PayloadsThatAreNotJsonAreNeverCorruptedOnTheWayBack) {
  // Deep JSON is kept as text (not dropped), invalid UTF-8 sequences are encoded.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(100, '['), "text"},
      {"caf\xc3\xa9", "text"},
      {"\xc3", "base64url"},              // truncated sequence
      {"\xc0\xaf", "base64url"},          // overlong "/"
      {"\xed\xa0\x80", "base64url"},      // surrogate
      {"\xf4\x90\x80\x80", "base64url"},  // past the last code point
  };
  for (const auto& [payload, kind] : cases) {
    SCOPED_TRACE(payload);
    // Each payload is sent as an attachment with its exact byte length, so framing never
    // interferes and only the choice between "text" and "base64url" is tested.
    const json::object parsed =
        parse_envelope("{}\n{\"type\":\"attachment\",\"length\":" + std::to_string(payload.size()) +
                       "}\n" + payload);
    const json::object& item = parsed.at("items").at(0).as_object();
    EXPECT_TRUE(item.contains(kind)) << json::serialize(item);
    // Whatever the kind, the answer must serialise to valid JSON.
    EXPECT_NO_THROW(json::parse(json::serialize(parsed)));
  }
}

}  // namespace
}  // namespace nimbrel::service::error_reports
