#pragma once

#include "core/router.h"
#include "core/services.h"

namespace nimbrel::service::messages {

// Messages, their history (/api/messages), the chat stream's commands and the agent that
// answers on it. Needs the rooms and realtime modules registered first.
void register_routes(Router& router, Services& services);

}  // namespace nimbrel::service::messages
