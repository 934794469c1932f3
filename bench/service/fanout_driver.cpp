// Opens N gateway sockets to one server, subscribes them all to one stream, then publishes
// numbered events through the server's loopback publish endpoint and times, per socket, how long
// each event took from the publish request to its arrival. With --server-pid it also reads the
// server's CPU time (user + system, as rusage counts it) before and after the measured rounds,
// so the server's own cost per delivered frame can be told apart from the loopback and from this
// driver, which share the machine with it. Prints one JSON line.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using asio::awaitable;
using asio::use_awaitable;

struct Options {
  std::string host = "127.0.0.1";
  std::string port;
  std::string path = "/ws/v1/gateway/";
  // "service": the stand-in, which wants a one-time ticket per socket and a grant for the stream
  // (both from its loopback test endpoints); "plain": a server that checks neither.
  std::string mode = "service";
  std::string stream = "channel:bench::chat";
  int clients = 1000;
  int rounds = 100;
  int warmup = 10;
  long server_pid = 0;  // 0: do not measure the server's CPU time
};

struct CpuTime {
  double user_us = 0;
  double system_us = 0;
};

// User and system CPU time of a process, from /proc/<pid>/stat (fields 14 and 15, in clock
// ticks): what getrusage() reports for that process, all threads included.
std::optional<CpuTime> process_cpu(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may contain spaces: count from its end.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  const double us_per_tick = 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
  CpuTime cpu;
  int index = 3;
  for (; fields >> field && index <= 15; ++index) {
    if (index == 14) cpu.user_us = std::strtod(field.c_str(), nullptr) * us_per_tick;
    if (index == 15) cpu.system_us = std::strtod(field.c_str(), nullptr) * us_per_tick;
  }
  if (index <= 15) return std::nullopt;
  return cpu;
}

CpuTime own_cpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + static_cast<double>(t.tv_usec); };
  return {us(usage.ru_utime), us(usage.ru_stime)};
}

CpuTime operator-(const CpuTime& a, const CpuTime& b) {
  return {a.user_us - b.user_us, a.system_us - b.system_us};
}

struct State {
  explicit State(asio::any_io_executor ex) : all_arrived(ex) {}
  int current_round = -1;
  int received = 0;
  int clients = 0;
  std::vector<Clock::time_point> arrivals;
  asio::steady_timer all_arrived;
};

using Socket = websocket::stream<beast::tcp_stream>;

awaitable<std::string> http_call(beast::tcp_stream& stream, const Options& o, http::verb verb,
                                 const std::string& target, std::string body) {
  http::request<http::string_body> req{verb, target, 11};
  req.set(http::field::host, o.host + ":" + o.port);
  req.set(http::field::content_type, "application/json");
  req.keep_alive(true);
  req.body() = std::move(body);
  req.prepare_payload();
  co_await http::async_write(stream, req, use_awaitable);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  co_await http::async_read(stream, buffer, res, use_awaitable);
  if (res.result() != http::status::ok) {
    throw std::runtime_error(target + " answered " + std::to_string(res.result_int()) + ": " +
                             res.body());
  }
  co_return res.body();
}

int seq_of(std::string_view frame) {
  constexpr std::string_view marker = "\"seq\":";
  const auto at = frame.find(marker);
  if (at == std::string_view::npos) return -1;
  int seq = -1;
  const char* begin = frame.data() + at + marker.size();
  std::from_chars(begin, frame.data() + frame.size(), seq);
  return seq;
}

awaitable<void> read_loop(std::shared_ptr<Socket> ws, int index, State& state) {
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(use_awaitable));
    if (ec) co_return;
    const auto now = Clock::now();
    const int seq = seq_of(beast::buffers_to_string(buffer.data()));
    buffer.consume(n);
    if (seq >= 0 && seq == state.current_round) {
      state.arrivals[index] = now;
      if (++state.received == state.clients) state.all_arrived.cancel();
    }
  }
}

// Sockets are spread over users as real clients would be (a few windows each), far below the
// service's per-user socket limit.
constexpr int kSocketsPerUser = 100;

awaitable<std::shared_ptr<Socket>> open_socket(const Options& o, beast::tcp_stream& control,
                                               const tcp::resolver::results_type& endpoints,
                                               int index) {
  std::string ticket = "bench";
  if (o.mode == "service") {
    json::object request;
    request["user_id"] = "bench-user-" + std::to_string(index / kSocketsPerUser);
    auto body = co_await http_call(control, o, http::verb::post, "/__test/realtime/ticket",
                                   json::serialize(request));
    ticket = json::value_to<std::string>(json::parse(body).at("ticket"));
  }
  auto ex = co_await asio::this_coro::executor;
  auto ws = std::make_shared<Socket>(ex);
  co_await beast::get_lowest_layer(*ws).async_connect(endpoints, use_awaitable);
  beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true));
  co_await ws->async_handshake(o.host + ":" + o.port, o.path + "?ticket=" + ticket, use_awaitable);
  ws->text(true);
  json::object subscribe{
      {"v", 1}, {"type", "subscribe"}, {"payload", json::object{{"stream_key", o.stream}}}};
  co_await ws->async_write(asio::buffer(json::serialize(subscribe)), use_awaitable);
  beast::flat_buffer buffer;
  co_await ws->async_read(buffer, use_awaitable);
  const auto ack = json::parse(beast::buffers_to_string(buffer.data()));
  const auto* status = ack.at("payload").as_object().if_contains("data");
  if (status == nullptr || status->as_object().if_contains("status") == nullptr ||
      status->at("status") != "subscribed") {
    throw std::runtime_error("subscription refused: " + json::serialize(ack));
  }
  co_return ws;
}

awaitable<void> run(const Options& o, State& state, json::object& result) {
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  const auto endpoints = co_await resolver.async_resolve(o.host, o.port, use_awaitable);
  beast::tcp_stream control(ex);
  co_await control.async_connect(endpoints, use_awaitable);
  control.socket().set_option(tcp::no_delay(true));

  if (o.mode == "service") {
    // Built outside the co_await: g++ 12 miscompiles initializer lists in coroutine temporaries.
    json::object grant;
    grant["stream_key"] = o.stream;
    co_await http_call(control, o, http::verb::post, "/__test/realtime/grant",
                       json::serialize(grant));
  }
  std::vector<std::shared_ptr<Socket>> sockets;
  sockets.reserve(o.clients);
  for (int i = 0; i < o.clients; ++i) {
    sockets.push_back(co_await open_socket(o, control, endpoints, i));
    asio::co_spawn(ex, read_loop(sockets.back(), i, state), asio::detached);
  }

  std::vector<double> latencies_us;
  latencies_us.reserve(static_cast<std::size_t>(o.clients) * o.rounds);
  // Both servers answer the publish request after handing the frame to every socket, so its round
  // trip is the server's own fan-out cost, apart from the driver's reading of the deliveries.
  std::vector<double> publish_us;
  publish_us.reserve(o.rounds);
  long long lost = 0;
  std::optional<CpuTime> server_cpu_start;
  CpuTime driver_cpu_start;
  for (int round = 0; round < o.warmup + o.rounds; ++round) {
    if (round == o.warmup) {
      if (o.server_pid > 0) server_cpu_start = process_cpu(o.server_pid);
      driver_cpu_start = own_cpu();
    }
    state.current_round = round;
    state.received = 0;
    std::fill(state.arrivals.begin(), state.arrivals.end(), Clock::time_point{});
    state.all_arrived.expires_after(std::chrono::seconds(5));
    json::object publish{{"stream_key", o.stream},
                         {"data", json::object{{"event", "bench"}, {"seq", round}}}};
    const auto started = Clock::now();
    co_await http_call(control, o, http::verb::post, "/__test/realtime/publish",
                       json::serialize(publish));
    const auto answered = Clock::now();
    if (state.received < state.clients) {
      co_await state.all_arrived.async_wait(asio::as_tuple(use_awaitable));
    }
    if (round < o.warmup) continue;
    lost += state.clients - state.received;
    publish_us.push_back(std::chrono::duration<double, std::micro>(answered - started).count());
    for (const auto& at : state.arrivals) {
      if (at == Clock::time_point{}) continue;
      latencies_us.push_back(std::chrono::duration<double, std::micro>(at - started).count());
    }
  }
  const CpuTime driver_cpu = own_cpu() - driver_cpu_start;
  std::optional<CpuTime> server_cpu;
  if (server_cpu_start) {
    if (auto end = process_cpu(o.server_pid)) server_cpu = *end - *server_cpu_start;
  }
  const auto pick = [](std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto i = std::min(values.size() - 1,
                            static_cast<std::size_t>(q * static_cast<double>(values.size())));
    return values[i];
  };
  result = {{"clients", o.clients},
            {"rounds", o.rounds},
            {"samples", latencies_us.size()},
            {"lost", lost},
            {"median_us", std::llround(pick(latencies_us, 0.5))},
            {"p99_us", std::llround(pick(latencies_us, 0.99))},
            {"publish_median_us", std::llround(pick(publish_us, 0.5))},
            {"driver_cpu_us", std::llround(driver_cpu.user_us + driver_cpu.system_us)}};
  if (server_cpu) {
    result["server_cpu_us"] = std::llround(server_cpu->user_us + server_cpu->system_us);
    result["server_user_us"] = std::llround(server_cpu->user_us);
    result["server_system_us"] = std::llround(server_cpu->system_us);
  }
  for (auto& ws : sockets) beast::get_lowest_layer(*ws).close();
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--host")
      o.host = value;
    else if (flag == "--port")
      o.port = value;
    else if (flag == "--path")
      o.path = value;
    else if (flag == "--mode")
      o.mode = value;
    else if (flag == "--stream")
      o.stream = value;
    else if (flag == "--clients")
      o.clients = std::clamp(std::atoi(value.c_str()), 1, 20000);
    else if (flag == "--rounds")
      o.rounds = std::clamp(std::atoi(value.c_str()), 1, 100000);
    else if (flag == "--warmup")
      o.warmup = std::clamp(std::atoi(value.c_str()), 0, 1000);
    else if (flag == "--server-pid")
      o.server_pid = std::max(0L, std::atol(value.c_str()));
    else
      throw std::invalid_argument("unknown flag " + std::string(flag));
  }
  if (o.port.empty()) throw std::invalid_argument("--port is required");
  if (o.mode != "service" && o.mode != "plain") {
    throw std::invalid_argument("--mode is service or plain");
  }
  return o;
}

int main(int argc, char** argv) {
  try {
    const Options options = parse(argc, argv);
    asio::io_context ioc(1);
    State state(ioc.get_executor());
    state.clients = options.clients;
    state.arrivals.resize(options.clients);
    json::object result;
    std::exception_ptr failure;
    asio::co_spawn(ioc, run(options, state, result), [&](std::exception_ptr e) {
      failure = e;
      ioc.stop();
    });
    ioc.run();
    if (failure) std::rethrow_exception(failure);
    std::cout << json::serialize(result) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "fanout driver: " << e.what() << "\n";
    return 1;
  }
}
