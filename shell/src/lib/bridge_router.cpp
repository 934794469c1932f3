/*
 * Routes host calls from the page to a table of handlers. OnMessage checks the sender's origin,
 * decodes the message, checks its token against the router's own, finds the operation by name,
 * runs its argument reader and then its handler. Handlers are plain functions taking a Context of
 * services, window and view; any of these may be null, and handlers answer with a failure when
 * they are. BuildEmitScript goes the other way and builds the script that delivers a host event to
 * the page.
 */
#include "lib/bridge_router.h"

#include <optional>
#include <string>

#include "lib/bridge_args.h"
#include "lib/config.h"
#include "lib/deep_links.h"
#include "lib/json_writer.h"
#include "lib/storage_key.h"
#include "lib/url_policy.h"

namespace nimbrel {
namespace {

using platform::BridgeReply;
using platform::BridgeReplyFn;
using Context = BridgeRouter::Context;

BridgeReply Failure(std::string message) { return {false, std::move(message)}; }
BridgeReply Success(std::string json) { return {true, std::move(json)}; }

constexpr std::string_view kRefusedCaller =
    "host calls are only accepted from the application's own pages";
constexpr std::string_view kMalformed =
    "malformed host call: expected {\"op\": <name>, \"args\": ...}";

// Tokens are compared without an early exit, so timing tells a guesser nothing.
bool SameSecret(std::string_view a, std::string_view b) {
  // A length mismatch returns at once. Past that, every byte is visited and the differences are
  // ORed together, so diff is zero only when all bytes match.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

// Window operations fail cleanly once the window is gone (the page may outlive it briefly).
template <void (platform::Window::*Act)()>
void WindowAction(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  // One template covers each window action that takes no arguments and answers null; the member to
  // call is fixed at compile time.
  if (c.window == nullptr) return reply(Failure("the main window is not available"));
  (c.window->*Act)();
  reply(Success("null"));
}

void AppVersion(const Context&, const OpArgs&, const BridgeReplyFn& reply) {
  // The version is quoted as a JSON string so the reply body stays valid JSON.
  reply(Success(JsonQuote(config::kVersion)));
}

void AppEngine(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  reply(Success("{\"name\":" + JsonQuote(c.services.engine_name) +
                ",\"version\":" + JsonQuote(c.services.engine_version) + "}"));
}

void OpenUrl(const Context& c, const OpArgs& args, const BridgeReplyFn& reply) {
  if (c.services.url_opener == nullptr) return reply(Failure("no URL opener is available"));
  // reply is captured by value because the opener may answer after this function has returned.
  c.services.url_opener->Open(args.url, [reply](std::optional<std::string> failure) {
    reply(failure ? Failure("could not open the address: " + *failure) : Success("null"));
  });
}

void WindowIsMaximized(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  if (c.window == nullptr) return reply(Failure("the main window is not available"));
  reply(Success(c.window->IsMaximized() ? "true" : "false"));
}

void WindowClose(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  // Unlike WindowAction, this answers before acting.
  if (c.window == nullptr) return reply(Failure("the main window is not available"));
  // Answer first: closing may end the page before a later answer could arrive.
  reply(Success("null"));
  c.window->Close();
}

void DeepLinkCurrent(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  if (c.services.deep_links == nullptr) return reply(Failure("deep links are not available"));
  // TakeCurrent is called on each request, so what it returns depends on DeepLinkIntake's state at
  // the time.
  const std::optional<std::string> link = c.services.deep_links->TakeCurrent();
  reply(Success(link ? JsonQuote(*link) : "null"));
}

void DeepLinkListen(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  if (c.services.deep_links == nullptr) return reply(Failure("deep links are not available"));
  // Answer before the held links go out, so the page's listen() settles first.
  reply(Success("null"));
  c.services.deep_links->Listen();
}

void StorageKeyOp(const Context& c, const OpArgs&, const BridgeReplyFn& reply) {
  if (c.services.storage_key == nullptr) return reply(Failure("no storage key is available"));
  // The key arrives through a callback, possibly later, so reply is again captured by value.
  c.services.storage_key->Get([reply](std::optional<StorageKey> key, const std::string& error) {
    if (!key) return reply(Failure("no storage key: " + error));
    reply(Success("{\"key\":" + JsonQuote(key->key) +
                  ",\"protected\":" + (key->is_protected ? "true" : "false") + "}"));
  });
}

// One row per operation: the name the page sends, the reader that checks its arguments, and the
// function that runs it.
struct BridgeOp {
  std::string_view name;
  ArgsReader read;
  void (*handle)(const Context&, const OpArgs&, const BridgeReplyFn&);
};

// Every operation the page can call. A new one is one row here, one reader if it takes arguments,
// and its name in the client's HOST_OP.
constexpr BridgeOp kOps[] = {
    {"app.version", ReadNoArgs, AppVersion},
    {"app.engine", ReadNoArgs, AppEngine},
    {"url.open", ReadOpenUrlArgs, OpenUrl},
    {"window.isMaximized", ReadNoArgs, WindowIsMaximized},
    {"window.minimize", ReadNoArgs, WindowAction<&platform::Window::Minimize>},
    {"window.maximize", ReadNoArgs, WindowAction<&platform::Window::Maximize>},
    {"window.unmaximize", ReadNoArgs, WindowAction<&platform::Window::Unmaximize>},
    {"window.startDragging", ReadNoArgs, WindowAction<&platform::Window::StartDragging>},
    {"window.close", ReadNoArgs, WindowClose},
    {"deepLink.getCurrent", ReadNoArgs, DeepLinkCurrent},
    {"deepLink.listen", ReadNoArgs, DeepLinkListen},
    {"auth.storageKey", ReadNoArgs, StorageKeyOp},
};

// A linear scan over about a dozen rows, matching names exactly and case-sensitively.
const BridgeOp* FindOp(std::string_view name) {
  for (const auto& op : kOps) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

}  // namespace

// The checks run in order of cost: origin first, then parsing, then the token. A malformed message
// from our own origin is refused before its token is looked at.
void BridgeRouter::OnMessage(std::string_view sender_uri, std::string_view message_json,
                             platform::BridgeReplyFn reply) {
  if (!IsSameOrigin(sender_uri, config::kAppOrigin)) {
    return reply(Failure(std::string(kRefusedCaller)));
  }
  const std::optional<HostCall> call = HostCall::Decode(message_json);
  if (!call) return reply(Failure(std::string(kMalformed)));
  // A missing or wrong token gets the same answer as a foreign origin, so the reply does not
  // reveal which check failed.
  if (!call->has_token() || !SameSecret(call->token(), token_)) {
    return reply(Failure(std::string(kRefusedCaller)));
  }
  const BridgeOp* op = FindOp(call->op());
  // The unknown name is JSON-quoted so that the page sees it exactly as it was sent.
  if (op == nullptr) return reply(Failure("unknown host operation " + JsonQuote(call->op())));
  OpArgs args;
  std::string error;
  if (!op->read(op->name, call->args(), args, error)) return reply(Failure(std::move(error)));
  // Context holds a reference to services_, so it is valid only during this call; the handlers'
  // callbacks capture reply, not the context.
  op->handle(Context{services_, window_, view_}, args, reply);
}

// The event name and origin are JSON-quoted, but payload_json is inserted as it is and must
// already be a valid JSON value. The emit runs only when __NIMBREL_HOST__ exists on the page.
std::string BuildEmitScript(std::string_view event, std::string_view payload_json,
                            std::string_view app_origin) {
  // location and its origin cannot be redefined by a page, unlike anything on window.
  return "if (location.origin === " + JsonQuote(app_origin) +
         " && window.__NIMBREL_HOST__) window.__NIMBREL_HOST__.__emit(" + JsonQuote(event) + ", " +
         std::string(payload_json) + ");";
}

}  // namespace nimbrel
