/*
 * Command-line entry point. It reads flags into AppOptions and checks the combinations that depend
 * on one another, then builds the App, prints its origin and runs it. Usage errors exit with 2, an
 * exception from building or running the App exits with 1, and --help or a normal end exits with
 * 0.
 */
#include <iostream>
#include <string>
#include <string_view>

#include "core/app.h"

namespace {

constexpr std::string_view kUsage =
    "usage: nimbrel-service --listen HOST:PORT --data FOLDER [--seed NAME] [--test-mode]\n"
    "                       [--allow-origin ORIGIN]... [--allow-non-loopback]\n"
    "                       [--agent-url URL [--agent-model NAME] [--agent-key-file PATH]]\n";

// Splits at the last colon so IPv6 literals work, then strips one pair of brackets. For example,
// "[::1]:8080" gives host "::1" and port 8080. ":80" fails because the colon is first, and "host:"
// fails on the empty port. At most five digits keeps the value under 100000 before the 65535
// check. Port 0 is accepted. Outputs are written only on success.
bool split_listen(std::string_view text, std::string& host, unsigned short& port) {
  auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  std::string_view p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5) return false;
  unsigned value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  host = std::string(h);
  port = static_cast<unsigned short>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using nimbrel::service::AppOptions;
  AppOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Consumes the next argument by advancing i, so the loop skips it. When no value follows, the
    // process exits with 2 at once.
    auto value = [&](std::string_view name) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "nimbrel-service: " << name << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--listen") {
      std::string text = value(arg);
      if (!split_listen(text, options.listen_address, options.port)) {
        std::cerr << "nimbrel-service: --listen expects HOST:PORT, got \"" << text << "\"\n";
        return 2;
      }
    } else if (arg == "--data") {
      options.data_dir = value(arg);
    } else if (arg == "--seed") {
      options.seed = value(arg);
    } else if (arg == "--test-mode") {
      options.test_mode = true;
    } else if (arg == "--allow-origin") {
      options.extra_origins.push_back(value(arg));
    } else if (arg == "--agent-url") {
      options.agent_url = value(arg);
    } else if (arg == "--agent-model") {
      options.agent_model = value(arg);
    } else if (arg == "--agent-key-file") {
      // Only the file's path: a key given on the command line would show in process lists.
      options.agent_key_file = value(arg);
    } else if (arg == "--allow-non-loopback") {
      options.allow_non_loopback = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "nimbrel-service: unknown argument \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }
  // Checked after the loop, so flag order does not matter.
  if (options.agent_url.empty() &&
      (!options.agent_model.empty() || !options.agent_key_file.empty())) {
    std::cerr << "nimbrel-service: --agent-model and --agent-key-file need --agent-url\n" << kUsage;
    return 2;
  }
  // Only --data is required; --listen left out keeps whatever AppOptions defaults to.
  if (options.data_dir.empty()) {
    std::cerr << "nimbrel-service: --data FOLDER is required\n" << kUsage;
    return 2;
  }
  try {
    nimbrel::service::App app(options);
    std::cout << "listening on " << app.origin() << std::endl;
    app.run(true);
  } catch (const std::exception& e) {
    std::cerr << "nimbrel-service: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
