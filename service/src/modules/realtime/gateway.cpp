/*
 * Counts each user's gateway sockets through SocketSlot tokens: reserving increments the count,
 * and destroying a live slot decrements it. It also decides stream access, first from test grants
 * and then from the registered handler for the key's kind.
 */
#include "modules/realtime/gateway.h"

#include "core/services.h"

namespace nimbrel::service::realtime {

// A moved-from slot has a null gateway_, so only the final owner decrements. A user's entry is
// erased when the count reaches zero.
Gateway::SocketSlot::~SocketSlot() {
  if (!gateway_) return;
  auto it = gateway_->sockets_per_user_.find(user_id_);
  if (it != gateway_->sockets_per_user_.end() && --it->second == 0) {
    gateway_->sockets_per_user_.erase(it);
  }
}

std::optional<Gateway::SocketSlot> Gateway::reserve_socket(const std::string& user_id) {
  // operator[] inserts a zero count for a new user; if even that user is refused (a cap of zero),
  // the fresh entry is erased so the refusal leaves nothing behind.
  std::size_t& count = sockets_per_user_[user_id];
  if (count >= static_cast<std::size_t>(services_.settings.max_gateway_sockets_per_user)) {
    if (count == 0) sockets_per_user_.erase(user_id);
    return std::nullopt;
  }
  ++count;
  return SocketSlot(*this, user_id);
}

void Gateway::grant_for_test(std::string user_id, std::string stream_key) {
  test_grants_.emplace(std::move(user_id), std::move(stream_key));
}

void Gateway::clear_test_grants() {
  test_grants_.clear();
}

bool Gateway::may_access(const Identity& identity, const StreamKey& key,
                         const std::string& stream_key) {
  // Grants match on the full stream key text, either for this user or for the empty user id.
  if (test_grants_.contains({identity.user_id, stream_key}) ||
      test_grants_.contains({std::string(), stream_key})) {
    return true;
  }
  auto handler = handlers_.find(key.handler_key());
  // A key whose kind has no registered handler is denied unless a test grant covers it.
  return handler != nullptr && handler->may_access(identity, key);
}

}  // namespace nimbrel::service::realtime
