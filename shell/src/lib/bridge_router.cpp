#include "lib/bridge_router.h"

#include <json-glib/json-glib.h>

#include <memory>
#include <string>

#include "lib/config.h"
#include "lib/json_writer.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

platform::BridgeReply Failure(std::string message) { return {false, std::move(message)}; }

}  // namespace

void BridgeRouter::OnMessage(std::string_view sender_uri, std::string_view message_json,
                             platform::BridgeReplyFn reply) {
  if (!IsSameOrigin(sender_uri, config::kAppOrigin)) {
    reply(Failure("host calls are only accepted from the application's own pages"));
    return;
  }
  std::unique_ptr<JsonParser, GObjectUnref> parser(json_parser_new());
  JsonNode* root = nullptr;
  if (json_parser_load_from_data(parser.get(), message_json.data(),
                                 static_cast<gssize>(message_json.size()), nullptr)) {
    root = json_parser_get_root(parser.get());
  }
  JsonObject* message =
      root != nullptr && JSON_NODE_HOLDS_OBJECT(root) ? json_node_get_object(root) : nullptr;
  if (message == nullptr) {
    reply(Failure("malformed host call: expected {\"op\": <name>, \"args\": ...}"));
    return;
  }
  JsonNode* token = json_object_get_member(message, "token");
  if (token == nullptr || !JSON_NODE_HOLDS_VALUE(token) ||
      json_node_get_value_type(token) != G_TYPE_STRING || json_node_get_string(token) != token_) {
    reply(Failure("host calls are only accepted from the application's own pages"));
    return;
  }
  JsonNode* op_node = json_object_get_member(message, "op");
  if (op_node == nullptr || !JSON_NODE_HOLDS_VALUE(op_node) ||
      json_node_get_value_type(op_node) != G_TYPE_STRING) {
    reply(Failure("malformed host call: expected {\"op\": <name>, \"args\": ...}"));
    return;
  }
  const std::string op = json_node_get_string(op_node);
  if (op == "app.version") {
    reply({true, JsonQuote(config::kVersion)});
    return;
  }
  reply(Failure("unknown host operation \"" + op + "\""));
}

}  // namespace nimbrel
