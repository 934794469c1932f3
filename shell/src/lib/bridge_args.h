#pragma once

#include <json-glib/json-glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// One host call as the page posts it: {"op": <name>, "args": <value>, "token": <string>}. Owns the
// parsed document; `args` points into it and is nullptr when the member is absent.
class HostCall {
 public:
  // std::nullopt for anything but an object with a string "op"; a missing or non-string token
  // decodes (as empty) so that the caller can refuse it as an unknown caller.
  static std::optional<HostCall> Decode(std::string_view message_json);

  const std::string& op() const { return op_; }
  const std::string& token() const { return token_; }
  bool has_token() const { return has_token_; }
  JsonNode* args() const { return args_; }

 private:
  struct ParserUnref {
    void operator()(JsonParser* parser) const { g_object_unref(parser); }
  };
  std::unique_ptr<JsonParser, ParserUnref> parser_;
  std::string op_;
  std::string token_;
  bool has_token_ = false;
  JsonNode* args_ = nullptr;
};

// What an operation's arguments decode to. Readers fill only the fields their operation takes.
struct OpArgs {
  std::string url;
};

// An argument reader: true with `out` filled, or false with a message for the page in `error`.
using ArgsReader = bool (*)(std::string_view op, JsonNode* args, OpArgs& out, std::string& error);

// Operations without arguments: `args` absent, null or {}.
bool ReadNoArgs(std::string_view op, JsonNode* args, OpArgs& out, std::string& error);

// {"url": <openable address>}, optionally with "with": null (another program is never chosen).
bool ReadOpenUrlArgs(std::string_view op, JsonNode* args, OpArgs& out, std::string& error);

}  // namespace nimbrel
