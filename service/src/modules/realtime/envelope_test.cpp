/*
 * Pins down the realtime envelope from both sides. parse_inbound must turn each malformed client
 * frame into a ProtocolError with a specific code and a non-empty message, and it must accept the
 * frames a client really sends. The encode_* helpers must produce frames whose parsed JSON equals
 * the expected envelope. parse_stream_key must split "kind:id::name" keys into a handler key and
 * an id. Table-driven cases use SCOPED_TRACE, so a failure names the frame or key that caused it.
 */
#include "modules/realtime/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "modules/realtime/outbound.h"
#include "modules/realtime/stream_key.h"

namespace nimbrel::service::realtime {
namespace {

// One frame parse_inbound must refuse, and the error code it must report for that frame.
struct RefusedCase {
  const char* frame;
  const char* code;
};

// The table is ordered by the layer that rejects each frame. Anything that is not a complete JSON
// object with a "v" is invalid_message, and any "v" other than the integer 1 (2, "1", 1.5, -1) is
// unsupported_version. A missing or non-string type, a type only the server sends ("pong",
// "event") or a non-object payload is invalid_message. A missing, empty, misnamed, non-string or
// overlong stream_key is bad_request, and a missing or empty command name or array args is
// invalid_command.
TEST(EnvelopeTest, RefusesMalformedFramesWithTheirCode) {
  // The key is 314 characters long ("channel:" is 8, plus 300, plus "::chat" is 6) and otherwise
  // well formed, so its bad_request can only come from a length limit in the parser.
  const std::string long_key = "channel:" + std::string(300, 'a') + "::chat";
  const std::string long_key_frame =
      R"({"v":1,"type":"subscribe","payload":{"stream_key":")" + long_key + R"("}})";
  const RefusedCase cases[] = {
      {"", "invalid_message"},
      {"not json", "invalid_message"},
      {R"({"v":1,"type":"ping","payload":{})", "invalid_message"},  // truncated
      {"[1,2]", "invalid_message"},
      {"\"ping\"", "invalid_message"},
      {R"({"type":"ping","payload":{}})", "invalid_message"},
      {R"({"v":2,"type":"ping","payload":{}})", "unsupported_version"},
      {R"({"v":"1","type":"ping","payload":{}})", "unsupported_version"},
      {R"({"v":1.5,"type":"ping","payload":{}})", "unsupported_version"},
      {R"({"v":-1,"type":"ping","payload":{}})", "unsupported_version"},
      {R"({"v":1,"payload":{}})", "invalid_message"},
      {R"({"v":1,"type":7,"payload":{}})", "invalid_message"},
      {R"({"v":1,"type":"pong","payload":{}})", "invalid_message"},
      {R"({"v":1,"type":"event","payload":{}})", "invalid_message"},
      {R"({"v":1,"type":"ping","payload":[]})", "invalid_message"},
      {R"({"v":1,"type":"subscribe","payload":"channel:a::chat"})", "invalid_message"},
      {R"({"v":1,"type":"subscribe","payload":{}})", "bad_request"},
      {R"({"v":1,"type":"subscribe","payload":{"stream_key":""}})", "bad_request"},
      {R"({"v":1,"type":"unsubscribe","payload":{"stream_key":5}})", "bad_request"},
      {R"({"v":1,"type":"subscribe","payload":{"streamKey":"channel:a::chat"}})", "bad_request"},
      {long_key_frame.c_str(), "bad_request"},
      {R"({"v":1,"type":"command","payload":{"stream_key":"channel:a::chat"}})", "invalid_command"},
      {R"({"v":1,"type":"command","payload":{"stream_key":"channel:a::chat","name":""}})",
       "invalid_command"},
      {R"({"v":1,"type":"command","payload":{"stream_key":"channel:a::chat","name":"x","args":[]}})",
       "invalid_command"},
      {R"({"v":1,"type":"command","payload":{"name":"send_message","args":{}}})", "bad_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const ParseResult result = parse_inbound(c.frame);
    const auto* error = std::get_if<ProtocolError>(&result);
    // ASSERT_NE ends the test before error is dereferenced if the parser accepted a frame it
    // should refuse.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.code);
    EXPECT_FALSE(error->message.empty());
  }
}

TEST(EnvelopeTest, AcceptsTheClientsFrames) {
  // A parse error is reported as a non-fatal failure naming the frame, and std::get then throws
  // std::bad_variant_access, which gtest records as a failure of this test.
  auto parse = [](std::string_view frame) {
    ParseResult result = parse_inbound(frame);
    if (auto* e = std::get_if<ProtocolError>(&result)) ADD_FAILURE() << frame << ": " << e->message;
    return std::get<InboundMessage>(std::move(result));
  };
  EXPECT_TRUE(std::holds_alternative<PingMessage>(parse(R"({"v":1,"type":"ping","payload":{}})")));
  // A client that leaves out an empty payload is not worth refusing.
  EXPECT_TRUE(std::holds_alternative<PingMessage>(parse(R"({"v":1,"type":"ping"})")));

  auto subscribe =
      parse(R"({"v":1,"type":"subscribe","payload":{"stream_key":"channel:r1::chat"}})");
  EXPECT_EQ(std::get<SubscribeMessage>(subscribe).stream_key, "channel:r1::chat");
  // The fields come in reverse order, so the parser must look them up by name rather than by
  // position.
  auto unsubscribe =
      parse(R"({"payload":{"stream_key":"share:s1::content"},"type":"unsubscribe","v":1})");
  EXPECT_EQ(std::get<UnsubscribeMessage>(unsubscribe).stream_key, "share:s1::content");

  // Payload fields also come in a different order. args reaches CommandMessage as a JSON object
  // readable by key, and an empty string value such as thread_root_id is accepted.
  auto command = std::get<CommandMessage>(parse(
      R"({"v":1,"type":"command","payload":{"name":"typing_started","stream_key":"channel:r1::chat",)"
      R"("args":{"channel_id":"r1","thread_root_id":""}}})"));
  EXPECT_EQ(command.name, "typing_started");
  EXPECT_EQ(command.stream_key, "channel:r1::chat");
  EXPECT_EQ(command.args.at("channel_id").as_string(), "r1");
  // Leaving args out yields an empty object, whereas args of [] or 1 is refused.
  auto no_args = std::get<CommandMessage>(
      parse(R"({"v":1,"type":"command","payload":{"name":"x","stream_key":"k:i::c"}})"));
  EXPECT_TRUE(no_args.args.empty());
}

// Even a refused command must carry its stream_key and command name in details, so the error can
// be matched to the stream it concerns.
TEST(EnvelopeTest, CommandErrorsNameTheirStreamSoTheClientCanRouteThem) {
  const ParseResult result = parse_inbound(
      R"({"v":1,"type":"command","payload":{"stream_key":"channel:a::chat","name":"x","args":1}})");
  const auto& error = std::get<ProtocolError>(result);
  EXPECT_EQ(error.details.at("stream_key").as_string(), "channel:a::chat");
  EXPECT_EQ(error.details.at("command").as_string(), "x");
}

// Compares parsed JSON values rather than text, so the encoder's key order and whitespace are
// free. The encoders return frames that are dereferenced to strings before parsing, and an ack
// with false must report status "unsubscribed".
TEST(EnvelopeTest, OutboundFramesHaveTheEnvelopeShape) {
  const json::value event = json::parse(*encode_event("channel:r::chat", {{"event", "x"}}));
  EXPECT_EQ(event, json::parse(R"({"v":1,"type":"event",
      "payload":{"stream_key":"channel:r::chat","data":{"event":"x"}}})"));
  const json::value ack = json::parse(*encode_subscription_ack("channel:r::chat", false));
  EXPECT_EQ(ack.at("payload").at("data").at("status"), "unsubscribed");
  const json::value error =
      json::parse(*encode_error("forbidden", "no access to this channel", {{"stream_key", "k"}}));
  EXPECT_EQ(error, json::parse(R"({"v":1,"type":"error","payload":{"code":"forbidden",
      "message":"no access to this channel","details":{"stream_key":"k"}}})"));
  EXPECT_EQ(json::parse(*encode_pong()), json::parse(R"({"v":1,"type":"pong","payload":{}})"));
}

// Valid rows give the handler key (kind and name joined by "::", with the id removed) and the id.
// Invalid rows cover a single colon before the name, an empty id, an empty kind, an empty name, a
// second "::" and a bare word.
TEST(StreamKeyTest, SplitsKindIdAndChannel) {
  struct Case {
    const char* text;
    bool valid;
    const char* handler_key;
    const char* id;
  };
  const Case cases[] = {
      {"channel:6f1c2e4a-0000-4000-8000-000000000001::chat", true, "channel::chat",
       "6f1c2e4a-0000-4000-8000-000000000001"},
      {"share:s-1::content", true, "share::content", "s-1"},
      {"channel:r1:chat", false, "", ""},
      {"channel::chat", false, "", ""},
      {":r1::chat", false, "", ""},
      {"channel:r1::", false, "", ""},
      {"channel:a::b::chat", false, "", ""},
      {"channel", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto key = parse_stream_key(c.text);
    // A wrong validity ends the test here, so the field checks below only run on keys the parser
    // accepted.
    ASSERT_EQ(key.has_value(), c.valid);
    if (!key) continue;
    EXPECT_EQ(key->handler_key(), c.handler_key);
    EXPECT_EQ(key->id, c.id);
  }
}

}  // namespace
}  // namespace nimbrel::service::realtime
