#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line_sink.h"

namespace nimbrel {

// The longest link handed to the page. The return links the client waits for carry a route and a
// query value or two (an error code, an import ticket), far below this; 2 KiB is also what every
// browser and desktop link handler passes on, so a longer text is not one of ours and would only
// bloat the page's event.
inline constexpr std::size_t kMaxDeepLinkLength = 2048;

// Why `link` may not go to the page, or std::nullopt when it may: one of our schemes followed by
// "://", a host of letters, digits, dots and dashes (no user or port), and a rest of printable
// ASCII with well-formed percent escapes, at most kMaxDeepLinkLength bytes in all.
std::optional<std::string> DeepLinkProblem(std::string_view link);

// Deep links for the page: the one this process was started with and those later launches
// forward to it. Each is held until the page listens and then delivered exactly once; a page
// that reloads must listen again and does not see links it already had. The launch link is handed
// over once in all, whether the page asks for it (TakeCurrent) or receives it as an event.
class DeepLinkIntake : public platform::CommandLineSink {
 public:
  // Malformed links are dropped with a line on `log` (never the link itself: it may carry
  // personal data); nullptr logs to standard error.
  explicit DeepLinkIntake(const std::vector<std::string>& launch_links,
                          std::ostream* log = nullptr);

  // The link given on this process's own command line, if the page has not had it yet. It is
  // taken out of the held links, so it does not arrive again as an event.
  std::optional<std::string> TakeCurrent();

  // Hands links to the page; false when the page cannot take them now (they stay held).
  using Emitter = std::function<bool(const std::vector<std::string>& links)>;
  void SetEmitter(Emitter emitter) { emitter_ = std::move(emitter); }

  // The page subscribed: held links go out now, later ones as they come.
  void Listen();
  // A new document replaced the page; hold links until it listens.
  void OnPageChanged() { listening_ = false; }

  // `args` includes the forwarding program's name first.
  void OnForwardedCommandLine(const std::vector<std::string>& args) override;

 private:
  struct Held {
    std::string link;
    bool is_launch_link = false;
  };
  bool Accept(const std::string& link, std::string_view source);
  void Flush();

  std::ostream& log_;
  std::optional<std::string> current_;
  bool current_handed_ = false;
  std::deque<Held> pending_;
  Emitter emitter_;
  bool listening_ = false;
};

}  // namespace nimbrel
