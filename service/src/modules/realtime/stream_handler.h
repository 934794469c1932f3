#pragma once

#include <optional>
#include <string>

#include "modules/realtime/envelope.h"
#include "modules/realtime/hub.h"
#include "modules/realtime/stream_key.h"

namespace nimbrel::service::realtime {

// Who a gateway socket belongs to, fixed by the ticket it was opened with.
struct Identity {
  std::string user_id;
  std::string workspace_id;
};

// What a command handler may do besides publishing on the hub: answer its sender alone.
struct CommandContext {
  const Identity& identity;
  const StreamKey& key;
  const CommandMessage& command;
  Hub& hub;
  Subscriber& sender;
};

// One kind of stream ("channel::chat", "share::content"). Later modules register theirs; until
// one does, the kind's streams stay closed to everybody.
class StreamHandler {
 public:
  virtual ~StreamHandler() = default;
  // Whether this user, on a socket of this workspace, may follow and command the stream.
  virtual bool may_access(const Identity& identity, const StreamKey& key) = 0;
  // Runs on the sender's socket; a returned error goes back to the sender only.
  virtual std::optional<ProtocolError> on_command(const CommandContext& context) = 0;
};

}  // namespace nimbrel::service::realtime
