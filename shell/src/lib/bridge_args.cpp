/*
 * Parses a host call message with json-glib and validates each operation's arguments. Decode keeps
 * the parser inside the HostCall, because args_ points into the parsed tree and would dangle
 * without it. The readers share one signature so a dispatch table can pick one per operation. Each
 * reader either fills OpArgs or writes a message meant for the page.
 */
#include "lib/bridge_args.h"

#include "lib/url_policy.h"

namespace nimbrel {
namespace {

// JSON_NODE_HOLDS_VALUE excludes objects, arrays and null, so only a scalar whose type is string
// passes.
bool IsString(JsonNode* node) {
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) &&
         json_node_get_value_type(node) == G_TYPE_STRING;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

std::optional<HostCall> HostCall::Decode(std::string_view message_json) {
  HostCall call;
  // The parser is owned by the call itself, so the nodes taken from it below stay valid as long as
  // the call lives.
  call.parser_.reset(json_parser_new());
  if (!json_parser_load_from_data(call.parser_.get(), message_json.data(),
                                  static_cast<gssize>(message_json.size()), nullptr)) {
    return std::nullopt;
  }
  JsonNode* root = json_parser_get_root(call.parser_.get());
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) return std::nullopt;
  JsonObject* message = json_node_get_object(root);
  JsonNode* op = json_object_get_member(message, "op");
  if (!IsString(op)) return std::nullopt;
  call.op_ = json_node_get_string(op);
  JsonNode* token = json_object_get_member(message, "token");
  // A token that is missing or not a string leaves has_token_ false, which the router refuses.
  if (IsString(token)) {
    call.token_ = json_node_get_string(token);
    call.has_token_ = true;
  }
  // Left as nullptr when "args" is absent, which each reader must handle.
  call.args_ = json_object_get_member(message, "args");
  return call;
}

bool ReadNoArgs(std::string_view op, JsonNode* args, OpArgs&, std::string& error) {
  // Absent, null and an empty object all count as no arguments; anything else, even an empty
  // array, is refused.
  if (args == nullptr || JSON_NODE_HOLDS_NULL(args)) return true;
  if (JSON_NODE_HOLDS_OBJECT(args) && json_object_get_size(json_node_get_object(args)) == 0) {
    return true;
  }
  error = "host operation " + Quoted(op) + " takes no arguments";
  return false;
}

bool ReadOpenUrlArgs(std::string_view op, JsonNode* args, OpArgs& out, std::string& error) {
  const std::string expects = std::string(op) + " expects {\"url\": <string>}";
  if (args == nullptr || !JSON_NODE_HOLDS_OBJECT(args)) {
    error = expects;
    return false;
  }
  JsonObject* object = json_node_get_object(args);
  GList* members = json_object_get_members(object);
  std::string unknown;
  for (GList* m = members; m != nullptr; m = m->next) {
    const std::string_view name = static_cast<const char*>(m->data);
    // Only the first unknown member is kept for the message. "with" is allowed here so the next
    // check can give its own, clearer error.
    if (name != "url" && name != "with" && unknown.empty()) unknown = name;
  }
  // json_object_get_members returns a list the caller must free, but the names it holds still
  // belong to the object.
  g_list_free(members);
  if (!unknown.empty()) {
    error = std::string(op) + " does not take " + Quoted(unknown);
    return false;
  }
  JsonNode* with = json_object_get_member(object, "with");
  // "with" is accepted only when it is absent or null, so no caller can choose the program that
  // opens the address.
  if (with != nullptr && !JSON_NODE_HOLDS_NULL(with)) {
    error = std::string(op) + " opens addresses with the system's default handler only";
    return false;
  }
  JsonNode* url = json_object_get_member(object, "url");
  if (!IsString(url)) {
    error = expects;
    return false;
  }
  out.url = json_node_get_string(url);
  // The address is stored before the check but is only used when the reader returns true.
  if (!IsOpenableUrl(out.url)) {
    error = std::string(op) + " only opens mailto:, tel:, http: and https: addresses";
    return false;
  }
  return true;
}

}  // namespace nimbrel
