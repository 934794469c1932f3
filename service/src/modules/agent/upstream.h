#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/net.h"
#include "core/settings.h"

namespace nimbrel::service::agent {

// Where answers come from when a real model answers instead of the scripts: an OpenAI-compatible
// chat-completions endpoint (a hosted one, or a local model server).
struct UpstreamConfig {
  bool tls = false;
  std::string host;
  std::string port;
  std::string target;  // the path of .../chat/completions
  std::string model;
  // Sent as a bearer token; never logged, never part of an error text.
  std::string key;
};

// The upstream of the settings, or nullopt when none is set (the scripts answer). The key file is
// read here, so a changed key takes effect with the next answer. Throws std::runtime_error with a
// readable text for an unusable address or key file.
std::optional<UpstreamConfig> configured_upstream(const Settings& settings);
// Whether people other than the owner may read or change the file (worth a warning for a key).
bool readable_by_others(const std::string& path);

// A failure to show the asker; the text is safe to show (no key, no address).
struct UpstreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One turn of the conversation sent upstream.
struct ChatTurn {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
};

// Reads a streamed chat completion (Server-Sent Events: "data: {json}" events, then
// "data: [DONE]") as it arrives. An event it cannot read, or an error the server streams, ends
// the input with error() set; the text before it still counts.
class CompletionStreamDecoder {
 public:
  // Takes the next bytes; returns the text they added to the answer (possibly empty).
  std::string feed(std::string_view bytes);
  // Ends the input: a last event without its closing blank line still counts.
  std::string finish();
  bool done() const { return done_ || error_.has_value(); }
  // A text to show the asker once the input failed.
  const std::optional<std::string>& error() const { return error_; }

 private:
  std::string dispatch();
  std::string line_;
  std::string data_;
  bool has_data_ = false;
  bool done_ = false;
  std::optional<std::string> error_;
};

// Timeouts of one upstream answer, named by what they allow for.
struct UpstreamTimeouts {
  std::chrono::milliseconds connect{std::chrono::seconds(10)};
  // A local server may load the model before its first byte.
  std::chrono::milliseconds first_byte{std::chrono::seconds(120)};
  // Between two pieces of a streaming answer.
  std::chrono::milliseconds idle{std::chrono::seconds(60)};
};

// One streamed completion request. I/O thread only; keep it alive until run() returns.
class CompletionRequest {
 public:
  CompletionRequest(asio::any_io_executor executor, UpstreamConfig config,
                    std::vector<ChatTurn> turns, UpstreamTimeouts timeouts = {});
  ~CompletionRequest();

  // Streams the answer, calling `on_text` with the whole text so far whenever a read added to it.
  // Returns the whole answer. Throws UpstreamError; returns quietly what it has after abort().
  asio::awaitable<std::string> run(std::function<void(const std::string&)> on_text);
  // Stops the request at once and closes the connection.
  void abort();
  bool aborted() const { return aborted_; }

 private:
  struct Connection;
  asio::any_io_executor executor_;
  UpstreamConfig config_;
  std::vector<ChatTurn> turns_;
  UpstreamTimeouts timeouts_;
  std::unique_ptr<Connection> connection_;
  bool aborted_ = false;
};

// The JSON body sent upstream.
std::string completion_body(const UpstreamConfig& config, const std::vector<ChatTurn>& turns);

}  // namespace nimbrel::service::agent
