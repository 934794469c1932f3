#include "lib/quit_handshake.h"

#include <utility>

namespace nimbrel {

QuitHandshake::~QuitHandshake() {
  if (cancel_timer_) cancel_timer_();
}

bool QuitHandshake::MayClose() {
  if (released_) return true;
  if (waiting_) return false;  // asked already; a second close request changes nothing
  if (!deps_.page_loaded || !deps_.page_loaded()) return true;
  const std::uint64_t id = next_id_++;
  waiting_ = id;
  if (deps_.run_after) {
    cancel_timer_ = deps_.run_after(kQuitAnswerLimit, [this, id] {
      cancel_timer_ = nullptr;
      if (waiting_ == id) Release();
    });
  }
  deps_.send_before_quit("{\"id\":" + std::to_string(id) + "}");
  return false;
}

bool QuitHandshake::OnReady(std::uint64_t id) {
  if (waiting_ != id) return false;
  Release();
  return true;
}

void QuitHandshake::Release() {
  waiting_.reset();
  if (cancel_timer_) {
    CancelTimer cancel = std::move(cancel_timer_);
    cancel_timer_ = nullptr;
    cancel();
  }
  released_ = true;
  if (deps_.close_window) deps_.close_window();
}

}  // namespace nimbrel
