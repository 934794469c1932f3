/*
 * Sends a chat conversation to a configured chat-completions HTTP endpoint and returns the answer
 * text. configured_upstream turns settings into an UpstreamConfig by parsing the address and
 * reading the optional key file; completion_body serializes the turns. CompletionRequest::run
 * resolves, connects (with TLS when the address is https) and then exchange posts the request and
 * reads the body piece by piece, either decoding it as a server-sent event stream through
 * CompletionStreamDecoder or collecting one whole JSON completion, calling on_text with the text
 * gathered so far. abort may be called at any time; it closes the socket, and run then returns an
 * empty string instead of an error. Failures reach callers as UpstreamError with a readable
 * message.
 */
#include "modules/agent/upstream.h"

#include <sys/stat.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <fstream>
#include <sstream>

#include "core/url.h"

namespace nimbrel::service::agent {

namespace {

namespace ssl = asio::ssl;

// Appended to the address's path unless that path already ends with it.
constexpr std::string_view kCompletionsPath = "/chat/completions";
// More than any chat answer; a runaway upstream is cut off rather than filling memory.
constexpr std::uint64_t kMaxAnswerBytes = 16 * 1024 * 1024;
// An error answer's body is read this far, for the message it carries.
constexpr std::size_t kMaxErrorBody = 16 * 1024;
// Longest error message passed on from an upstream answer, in bytes, before an ellipsis is added.
constexpr std::size_t kMaxErrorText = 200;
// A key file is a line or two; anything bigger is the wrong file.
constexpr std::uintmax_t kMaxKeyFileBytes = 16 * 1024;
constexpr std::string_view kUnreadable = "The agent sent an answer it could not read";
constexpr std::string_view kNoText = "The agent answered without any text";

// Returns the span between the first and last non-whitespace characters; all-whitespace input
// gives "".
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

UpstreamConfig parse_url(const std::string& url) {
  UpstreamConfig c;
  std::string_view rest = url;
  if (rest.starts_with("https://")) {
    c.tls = true;
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else {
    throw std::runtime_error("--agent-url must start with http:// or https://");
  }
  if (rest.find_first_of("?#@ ") != std::string_view::npos) {
    throw std::runtime_error("--agent-url must be a plain address (no user, query or fragment)");
  }
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  auto host = parse_host(authority);
  if (!host) throw std::runtime_error("--agent-url has no valid host");
  c.host = host->name;
  // Brackets around an IPv6 name are removed so the resolver and TLS checks get the bare address;
  // host_header adds them back.
  if (c.host.size() >= 2 && c.host.front() == '[') c.host = c.host.substr(1, c.host.size() - 2);
  c.port = host->port ? std::to_string(*host->port) : (c.tls ? "443" : "80");
  // The address may name the endpoint itself or the API's base ("http://127.0.0.1:8080/v1").
  std::string p(path);
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (!p.ends_with(kCompletionsPath)) p += kCompletionsPath;
  c.target = p;
  return c;
}

// The size is checked before opening, so an oversized file is never read. Surrounding whitespace,
// including a trailing newline, is trimmed; a line break left inside the key rejects the file.
std::string read_key_file(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) throw std::runtime_error("cannot read --agent-key-file " + path + ": " + ec.message());
  if (size > kMaxKeyFileBytes) throw std::runtime_error("--agent-key-file " + path + " is too big");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read --agent-key-file " + path);
  std::stringstream text;
  text << in.rdbuf();
  std::string key = trim(text.str());
  if (key.empty()) throw std::runtime_error("--agent-key-file " + path + " is empty");
  if (key.find_first_of("\r\n") != std::string::npos) {
    throw std::runtime_error("--agent-key-file " + path + " must hold one line");
  }
  return key;
}

// A host containing ':' is taken as IPv6 and bracketed; the port is left out when it is the
// scheme's default, so "::1" on port 8080 gives "[::1]:8080".
std::string host_header(const UpstreamConfig& c) {
  std::string host = c.host.find(':') != std::string::npos ? "[" + c.host + "]" : c.host;
  const bool default_port = c.port == (c.tls ? "443" : "80");
  return default_port ? host : host + ":" + c.port;
}

// The error an upstream sent in its answer body ({"error": {"message"}} or {"error": "..."}),
// cut short; empty when there is none.
std::string error_message(std::string_view body) {
  // For {"error": "..."} the pointer stays on the string itself; for {"error": {...}} it moves to
  // "message". Any other shape or unparsable body gives "".
  boost::system::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec || !v.is_object()) return {};
  const json::value* e = v.as_object().if_contains("error");
  if (e && e->is_object()) e = e->as_object().if_contains("message");
  if (!e || !e->is_string()) return {};
  std::string text(e->as_string());
  if (text.size() > kMaxErrorText) text = text.substr(0, kMaxErrorText) + "\u2026";
  return text;
}

// The text of a whole (not streamed) chat completion: the first choice's message content, as one
// string or as text parts. Throws UpstreamError when it carries an error, cannot be read or has no
// text.
std::string whole_completion_text(std::string_view body) {
  // Content may be one string or an array of parts; array parts contribute only their string
  // "text" fields, concatenated in order.
  boost::system::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec || !v.is_object()) throw UpstreamError(std::string(kUnreadable));
  const json::object& o = v.as_object();
  if (o.contains("error")) {
    std::string text = error_message(body);
    throw UpstreamError(text.empty() ? "The agent failed while answering"
                                     : "The agent failed while answering: " + text);
  }
  const json::value* choices = o.if_contains("choices");
  // A missing, empty or non-array "choices", or a first choice that is not an object, leaves no
  // content and ends in the no-text error.
  const json::object* first = choices && choices->is_array() && !choices->as_array().empty()
                                  ? choices->as_array().front().if_object()
                                  : nullptr;
  const json::value* message = first ? first->if_contains("message") : nullptr;
  const json::value* content =
      message && message->is_object() ? message->as_object().if_contains("content") : nullptr;
  std::string text;
  if (content && content->is_string()) {
    text = content->as_string();
  } else if (content && content->is_array()) {
    for (const auto& part : content->as_array()) {
      const json::object* p = part.if_object();
      const json::value* t = p ? p->if_contains("text") : nullptr;
      if (t && t->is_string()) text += t->as_string();
    }
  } else if (content && !content->is_null()) {
    throw UpstreamError(std::string(kUnreadable));
  }
  // Whitespace-only text counts as no text.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw UpstreamError(std::string(kNoText));
  }
  return text;
}

}  // namespace

// An empty address means no upstream is configured; a bad address or key file throws instead of
// returning nullopt, and the key is read only when a key file path is given.
std::optional<UpstreamConfig> configured_upstream(const Settings& settings) {
  if (settings.agent_url.empty()) return std::nullopt;
  UpstreamConfig c = parse_url(settings.agent_url);
  c.model = settings.agent_model;
  if (!settings.agent_key_file.empty()) c.key = read_key_file(settings.agent_key_file);
  return c;
}

// True when stat succeeds and any group or other permission bit is set; a path that cannot be
// stat'ed gives false.
bool readable_by_others(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

// Each turn becomes one {role, content} message, and "stream" is always true: one user turn "hi"
// with no model gives {"stream":true,"messages":[{"role":"user","content":"hi"}]}; "model" is sent
// only when configured.
std::string completion_body(const UpstreamConfig& config, const std::vector<ChatTurn>& turns) {
  json::array messages;
  for (const auto& t : turns) {
    messages.push_back(json::object{{"role", t.role}, {"content", t.content}});
  }
  json::object body{{"stream", true}, {"messages", std::move(messages)}};
  if (!config.model.empty()) body["model"] = config.model;
  return json::serialize(body);
}

// ---- decoding the event stream ----

std::string CompletionStreamDecoder::feed(std::string_view bytes) {
  // Bytes may split lines anywhere, so an unfinished line stays in line_ across calls. A blank
  // line ends an event and dispatches it; several data lines in one event are joined with '\n'.
  // Returns only the text added by events completed during this call.
  std::string added;
  for (char ch : bytes) {
    // Once done() reports true, the rest of the bytes are ignored.
    if (done()) break;
    if (ch != '\n') {
      line_ += ch;
      continue;
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.empty()) {
      added += dispatch();
    } else if (line_.starts_with("data:")) {
      std::string_view value = std::string_view(line_).substr(5);
      // Exactly one space after "data:" belongs to the field syntax and is dropped; further spaces
      // are kept as content.
      if (value.starts_with(' ')) value.remove_prefix(1);
      if (has_data_) data_ += '\n';
      data_ += value;
      has_data_ = true;
    }
    // Comments (":"), "event:", "id:" and "retry:" lines carry nothing an answer needs.
    line_.clear();
  }
  return added;
}

// A stream may end without a final newline or blank line; feeding "\n" completes the pending line
// and the dispatch then delivers the pending event.
std::string CompletionStreamDecoder::finish() {
  std::string added;
  if (!line_.empty()) added = feed("\n");
  return added + dispatch();
}

// Handles one complete event: "[DONE]" marks the end, an "error" object or unreadable JSON sets
// error_ instead of throwing, and only a string delta.content yields text. Events without choices
// or delta, or with null content, are skipped as carrying no text.
std::string CompletionStreamDecoder::dispatch() {
  if (!has_data_ || done()) return {};
  std::string data = std::move(data_);
  data_.clear();
  has_data_ = false;
  if (trim(data) == "[DONE]") {
    done_ = true;
    return {};
  }
  boost::system::error_code ec;
  json::value v = json::parse(data, ec);
  if (ec || !v.is_object()) {
    error_ = kUnreadable;
    return {};
  }
  const json::object& o = v.as_object();
  if (o.contains("error")) {
    std::string text = error_message(data);
    error_ = text.empty() ? "The agent failed while answering"
                          : "The agent failed while answering: " + text;
    return {};
  }
  const json::value* choices = o.if_contains("choices");
  if (!choices || !choices->is_array() || choices->as_array().empty()) return {};
  const json::value& first = choices->as_array().front();
  if (!first.is_object()) {
    error_ = kUnreadable;
    return {};
  }
  const json::value* delta = first.as_object().if_contains("delta");
  if (!delta || !delta->is_object()) return {};
  const json::value* content = delta->as_object().if_contains("content");
  if (!content || content->is_null()) return {};
  if (!content->is_string()) {
    error_ = kUnreadable;
    return {};
  }
  return std::string(content->as_string());
}

// ---- the request ----

struct CompletionRequest::Connection {
  // Holds the resolver and TLS context, and once connected exactly one of plain or secure.
  // lowest() dereferences secure when plain is absent, so it may only be called after one of them
  // is created.
  explicit Connection(asio::any_io_executor ex)
      : resolver(ex), tls_context(ssl::context::tls_client) {}
  tcp::resolver resolver;
  ssl::context tls_context;
  std::optional<beast::tcp_stream> plain;
  std::optional<beast::ssl_stream<beast::tcp_stream>> secure;
  beast::tcp_stream& lowest() { return plain ? *plain : beast::get_lowest_layer(*secure); }
};

CompletionRequest::CompletionRequest(asio::any_io_executor executor, UpstreamConfig config,
                                     std::vector<ChatTurn> turns, UpstreamTimeouts timeouts)
    : executor_(std::move(executor)),
      config_(std::move(config)),
      turns_(std::move(turns)),
      timeouts_(timeouts),
      connection_(std::make_unique<Connection>(executor_)) {}

CompletionRequest::~CompletionRequest() = default;

// Repeat calls do nothing. Cancelling the resolver and closing the socket makes any pending wait
// finish with an error, which run turns into an empty result because aborted_ is set.
void CompletionRequest::abort() {
  if (aborted_) return;
  aborted_ = true;
  connection_->resolver.cancel();
  // Before a stream exists only the resolve can be pending, so there is no socket to close.
  if (connection_->plain || connection_->secure) {
    boost::system::error_code ignored;
    connection_->lowest().socket().close(ignored);
  }
}

namespace {

template <typename Stream>
asio::awaitable<std::string> exchange(Stream& stream, beast::tcp_stream& lowest,
                                      const UpstreamConfig& config, const std::string& body,
                                      const UpstreamTimeouts& timeouts,
                                      const std::function<void(const std::string&)>& on_text,
                                      const bool& aborted) {
  http::request<http::string_body> req{http::verb::post, config.target, 11};
  req.set(http::field::host, host_header(config));
  req.set(http::field::user_agent, "nimbrel-service");
  req.set(http::field::content_type, "application/json");
  req.set(http::field::accept, "text/event-stream");
  // Asks the server to close after its answer, so the end of the body shows up as end of stream
  // and ends the read loop.
  req.set(http::field::connection, "close");
  if (!config.key.empty()) req.set(http::field::authorization, "Bearer " + config.key);
  req.body() = body;
  req.prepare_payload();
  // Sending the request is bounded by the connect timeout, waiting for the status line by
  // first_byte and each later read by idle.
  lowest.expires_after(timeouts.connect);
  co_await http::async_write(stream, req, asio::use_awaitable);

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  parser.body_limit(kMaxAnswerBytes);
  lowest.expires_after(timeouts.first_byte);
  co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
  const unsigned status = parser.get().result_int();
  const bool ok = status >= 200 && status < 300;

  // Some servers ignore "stream" and answer with one plain JSON completion. An event stream never
  // starts with "{", so the first byte of the body tells the two apart whatever the content type.
  enum class Form { unknown, events, whole };
  Form form = Form::unknown;
  std::string whole;
  CompletionStreamDecoder decoder;
  std::string answer;
  std::string error_body;
  // buffer_body writes straight into chunk; the bytes received are sizeof chunk minus the space
  // the parser leaves unused.
  char chunk[8192];
  while (!parser.is_done() && !decoder.done()) {
    parser.get().body().data = chunk;
    parser.get().body().size = sizeof chunk;
    lowest.expires_after(timeouts.idle);
    // read_some hands over what has arrived: a whole read would wait for the buffer to fill,
    // holding back a slow model's first words.
    auto [ec, n] = co_await http::async_read_some(stream, buffer, parser,
                                                  asio::as_tuple(asio::use_awaitable));
    (void)n;
    // need_buffer only means chunk was filled; the loop resets the buffer and reads again.
    if (ec == http::error::need_buffer) ec = {};
    const std::size_t got = sizeof chunk - parser.get().body().size;
    // Checked after each read so an abort returns the text gathered so far without raising an
    // error.
    if (aborted) co_return answer;
    if (!ok) {
      // The error body is capped at kMaxErrorBody bytes; the inner min keeps the remaining room at
      // zero instead of wrapping once the cap is reached.
      error_body.append(chunk,
                        std::min(got, kMaxErrorBody - std::min(kMaxErrorBody, error_body.size())));
      if (ec || error_body.size() >= kMaxErrorBody) break;
      continue;
    }
    const std::string_view bytes(chunk, got);
    if (form == Form::unknown) {
      const auto first = bytes.find_first_not_of(" \t\r\n");
      // A chunk holding only whitespace leaves the form unknown and still goes to the decoder,
      // which treats it as blank lines.
      if (first != std::string_view::npos) form = bytes[first] == '{' ? Form::whole : Form::events;
    }
    if (form == Form::whole) {
      whole.append(bytes);  // bounded by the parser's body limit
    } else if (got > 0) {
      std::string added = decoder.feed(bytes);
      if (!added.empty()) {
        answer += added;
        // on_text always receives the whole answer so far, not just the new piece.
        on_text(answer);
      }
      // A decoded error stops the exchange at once, mid-stream.
      if (decoder.error()) throw UpstreamError(*decoder.error());
    }
    // The end of the body ends the loop normally; any other read error is rethrown and mapped to a
    // message in run.
    if (ec == http::error::end_of_stream || ec == asio::error::eof) break;
    if (ec) throw boost::system::system_error(ec);
  }
  // A non-2xx status always fails, naming the status and the upstream's message when one could be
  // read.
  if (!ok) {
    std::string text = error_message(error_body);
    throw UpstreamError("The agent service answered HTTP " + std::to_string(status) +
                        (text.empty() ? "" : ": " + text));
  }
  if (form == Form::whole) {
    // A whole completion is parsed only after the body ends, so on_text is called once with the
    // full text.
    answer = whole_completion_text(whole);
    on_text(answer);
    co_return answer;
  }
  // Delivers a last event that the body ended without terminating.
  std::string last = decoder.finish();
  if (!last.empty()) {
    answer += last;
    on_text(answer);
  }
  if (decoder.error()) throw UpstreamError(*decoder.error());
  co_return answer;
}

}  // namespace

// Resolves, connects, performs the TLS handshake when configured, then runs exchange over the
// chosen stream. Once abort has run, any error becomes an empty result; otherwise timeouts, an
// oversized body and other socket errors are rethrown as UpstreamError.
asio::awaitable<std::string> CompletionRequest::run(
    std::function<void(const std::string&)> on_text) {
  Connection& c = *connection_;
  const std::string body = completion_body(config_, turns_);
  try {
    auto endpoints =
        co_await c.resolver.async_resolve(config_.host, config_.port, asio::use_awaitable);
    // An abort during name resolution ends the request before any connection is made.
    if (aborted_) co_return std::string();
    if (config_.tls) {
      // The peer's certificate is checked against the system's default trust store.
      c.tls_context.set_default_verify_paths();
      c.tls_context.set_verify_mode(ssl::verify_peer);
      c.secure.emplace(executor_, c.tls_context);
      // Certificates are checked against the host name, which is also sent for virtual hosts.
      c.secure->set_verify_callback(ssl::host_name_verification(config_.host));
      // Sends the host name as the TLS server name indication.
      if (!SSL_set_tlsext_host_name(c.secure->native_handle(), config_.host.c_str())) {
        throw UpstreamError("The agent service's name is not usable for a secure connection");
      }
      // Connecting and the handshake each get a fresh connect timeout.
      c.lowest().expires_after(timeouts_.connect);
      co_await c.lowest().async_connect(endpoints, asio::use_awaitable);
      c.lowest().expires_after(timeouts_.connect);
      co_await c.secure->async_handshake(ssl::stream_base::client, asio::use_awaitable);
      co_return co_await exchange(*c.secure, c.lowest(), config_, body, timeouts_, on_text,
                                  aborted_);
    }
    c.plain.emplace(executor_);
    c.lowest().expires_after(timeouts_.connect);
    co_await c.lowest().async_connect(endpoints, asio::use_awaitable);
    co_return co_await exchange(*c.plain, c.lowest(), config_, body, timeouts_, on_text, aborted_);
  } catch (const UpstreamError&) {
    if (aborted_) co_return std::string();
    throw;
  } catch (const boost::system::system_error& e) {
    if (aborted_) co_return std::string();
    if (e.code() == beast::error::timeout) throw UpstreamError("The agent did not answer in time");
    if (e.code() == http::error::body_limit) throw UpstreamError("The agent's answer is too long");
    throw UpstreamError("The connection to the agent service failed (" + e.code().message() + ")");
  }
}

}  // namespace nimbrel::service::agent
