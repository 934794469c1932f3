#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nimbrel {

// How long a window close waits for the page's answer. Finishing its writes takes the page
// milliseconds (sealing a token, storing the account); the limit is for a page that is busy,
// hung or half loaded, which must never keep the user from quitting.
inline constexpr std::chrono::milliseconds kQuitAnswerLimit{2000};

// Closing the main window first lets the page finish what it is writing: the shell sends the
// host event "before-quit" with {"id": <n>}, the page answers with "app.readyToQuit" and the same
// id, and only then (or after kQuitAnswerLimit) does the window close for real. Without a page of
// ours in the view there is nothing to wait for.
class QuitHandshake {
 public:
  using CancelTimer = std::function<void()>;

  struct Deps {
    // Whether the main view shows one of the application's own pages.
    std::function<bool()> page_loaded;
    // Hands "before-quit" with this JSON payload to the page.
    std::function<void(const std::string& payload_json)> send_before_quit;
    // Runs the task once after the delay; the returned function cancels it.
    std::function<CancelTimer(std::chrono::milliseconds, std::function<void()>)> run_after;
    // Asks the window to close again; this time MayClose() agrees.
    std::function<void()> close_window;
  };

  explicit QuitHandshake(Deps deps) : deps_(std::move(deps)) {}
  ~QuitHandshake();
  QuitHandshake(const QuitHandshake&) = delete;
  QuitHandshake& operator=(const QuitHandshake&) = delete;

  // Asked on every close request of the main window. False: the page has been asked (or is still
  // being waited for) and the window closes once it answers or the limit has passed.
  bool MayClose();

  // The page's answer. False when `id` names no request that is waiting.
  bool OnReady(std::uint64_t id);

 private:
  void Release();

  Deps deps_;
  std::uint64_t next_id_ = 1;
  std::optional<std::uint64_t> waiting_;
  bool released_ = false;
  CancelTimer cancel_timer_;
};

}  // namespace nimbrel
