#include "lib/bridge_router.h"

#include <json-glib/json-glib.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/config.h"
#include "lib/deep_links.h"
#include "lib/json_writer.h"
#include "lib/storage_key.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

platform::BridgeReply Failure(std::string message) { return {false, std::move(message)}; }
platform::BridgeReply Success(std::string json) { return {true, std::move(json)}; }

constexpr std::string_view kRefusedCaller =
    "host calls are only accepted from the application's own pages";
constexpr std::string_view kMalformed =
    "malformed host call: expected {\"op\": <name>, \"args\": ...}";

bool IsString(JsonNode* node) {
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) &&
         json_node_get_value_type(node) == G_TYPE_STRING;
}

// Tokens are compared without an early exit, so timing tells a guesser nothing.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

// `args` of an operation without arguments: absent, null or {}.
bool IsEmptyArgs(JsonNode* args) {
  if (args == nullptr || JSON_NODE_HOLDS_NULL(args)) return true;
  return JSON_NODE_HOLDS_OBJECT(args) && json_object_get_size(json_node_get_object(args)) == 0;
}

std::string Quoted(std::string_view op) {
  std::string quoted;
  quoted.reserve(op.size() + 2);
  quoted += '"';
  quoted += op;
  quoted += '"';
  return quoted;
}

// The url of `url.open`, or an error message.
bool ReadOpenUrlArgs(JsonNode* args, std::string& url, std::string& error) {
  if (args == nullptr || !JSON_NODE_HOLDS_OBJECT(args)) {
    error = "url.open expects {\"url\": <string>}";
    return false;
  }
  JsonObject* object = json_node_get_object(args);
  GList* members = json_object_get_members(object);
  std::string unknown;
  for (GList* m = members; m != nullptr; m = m->next) {
    const std::string name = static_cast<const char*>(m->data);
    if (name != "url" && name != "with" && unknown.empty()) unknown = name;
  }
  g_list_free(members);
  if (!unknown.empty()) {
    error = "url.open does not take \"" + unknown + "\"";
    return false;
  }
  JsonNode* with = json_object_get_member(object, "with");
  if (with != nullptr && !JSON_NODE_HOLDS_NULL(with)) {
    error = "url.open opens addresses with the system's default handler only";
    return false;
  }
  JsonNode* url_node = json_object_get_member(object, "url");
  if (!IsString(url_node)) {
    error = "url.open expects {\"url\": <string>}";
    return false;
  }
  url = json_node_get_string(url_node);
  if (!IsOpenableUrl(url)) {
    error = "url.open only opens mailto:, tel:, http: and https: addresses";
    return false;
  }
  return true;
}

}  // namespace

void BridgeRouter::OnMessage(std::string_view sender_uri, std::string_view message_json,
                             platform::BridgeReplyFn reply) {
  if (!IsSameOrigin(sender_uri, config::kAppOrigin)) {
    reply(Failure(std::string(kRefusedCaller)));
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
    reply(Failure(std::string(kMalformed)));
    return;
  }
  JsonNode* token = json_object_get_member(message, "token");
  if (!IsString(token) || !SameSecret(json_node_get_string(token), token_)) {
    reply(Failure(std::string(kRefusedCaller)));
    return;
  }
  JsonNode* op_node = json_object_get_member(message, "op");
  if (!IsString(op_node)) {
    reply(Failure(std::string(kMalformed)));
    return;
  }
  const std::string op = json_node_get_string(op_node);
  JsonNode* args = json_object_get_member(message, "args");

  if (op == "url.open") {
    std::string url, error;
    if (!ReadOpenUrlArgs(args, url, error)) {
      reply(Failure(error));
      return;
    }
    if (services_.url_opener == nullptr) {
      reply(Failure("no URL opener is available"));
      return;
    }
    services_.url_opener->Open(url, [reply](std::optional<std::string> failure) {
      reply(failure ? Failure("could not open the address: " + *failure) : Success("null"));
    });
    return;
  }

  static constexpr std::string_view kNoArgOps[] = {
      "app.version",       "window.isMaximized", "window.minimize",      "window.maximize",
      "window.unmaximize", "window.close",       "window.startDragging", "deepLink.getCurrent",
      "deepLink.listen",   "auth.storageKey"};
  bool known = false;
  for (auto name : kNoArgOps) known = known || name == op;
  if (!known) {
    reply(Failure("unknown host operation " + Quoted(op)));
    return;
  }
  if (!IsEmptyArgs(args)) {
    reply(Failure("host operation " + Quoted(op) + " takes no arguments"));
    return;
  }

  if (op == "app.version") {
    reply(Success(JsonQuote(config::kVersion)));
  } else if (op.starts_with("window.")) {
    if (window_ == nullptr) {
      reply(Failure("the main window is not available"));
      return;
    }
    if (op == "window.isMaximized") {
      reply(Success(window_->IsMaximized() ? "true" : "false"));
      return;
    }
    if (op == "window.minimize") window_->Minimize();
    if (op == "window.maximize") window_->Maximize();
    if (op == "window.unmaximize") window_->Unmaximize();
    if (op == "window.startDragging") window_->StartDragging();
    // Answer first: closing may end the page before a later answer could arrive.
    reply(Success("null"));
    if (op == "window.close") window_->Close();
  } else if (op.starts_with("deepLink.")) {
    if (services_.deep_links == nullptr) {
      reply(Failure("deep links are not available"));
      return;
    }
    if (op == "deepLink.getCurrent") {
      const auto& current = services_.deep_links->current();
      reply(Success(current ? JsonQuote(*current) : "null"));
      return;
    }
    reply(Success("null"));
    services_.deep_links->Listen();
  } else if (op == "auth.storageKey") {
    if (services_.storage_key == nullptr) {
      reply(Failure("no storage key is available"));
      return;
    }
    services_.storage_key->Get([reply](std::optional<StorageKey> key, const std::string& error) {
      if (!key) {
        reply(Failure("no storage key: " + error));
        return;
      }
      reply(Success("{\"key\":" + JsonQuote(key->key) +
                    ",\"protected\":" + (key->is_protected ? "true" : "false") + "}"));
    });
  }
}

std::string BuildEmitScript(std::string_view event, std::string_view payload_json,
                            std::string_view app_origin) {
  // location and its origin cannot be redefined by a page, unlike anything on window.
  return "if (location.origin === " + JsonQuote(app_origin) +
         " && window.__NIMBREL_HOST__) window.__NIMBREL_HOST__.__emit(" + JsonQuote(event) + ", " +
         std::string(payload_json) + ");";
}

}  // namespace nimbrel
