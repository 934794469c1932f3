#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/rsa_key.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/ids.h"
#include "core/module_state.h"
#include "core/net.h"
#include "core/settings.h"
#include "core/test_switches.h"
#include "core/ticket_store.h"
#include "core/user_store.h"

namespace nimbrel::service {

class TokenVerifier;

namespace rooms {
class RoomDirectory;
}

// A notification to keep in one person's feed and announce on their notification streams. The
// producer fills what it knows; the notifications module adds id, read state and time.
struct NotificationDraft {
  std::string user_id;       // who receives it
  std::string type;          // NEW_MESSAGE, MENTION, THREAD_REPLY, REACTION, WORKSPACE_INVITATION, ...
  std::string workspace_id;
  std::string entity_id;     // what it is about (a room, an invitation, ...)
  std::string entity_type;   // e.g. "channel"
  std::string actor_id;      // "user:<id>" or "bot:<id>"; empty when the system acts
  json::object meta{};       // fields of its type (message id, preview, emoji, ...)
};

// Everything a module needs, handed to register_routes. All members are used from the single
// I/O thread; only `clock` may be adjusted from elsewhere (tests).
struct Services {
  asio::any_io_executor executor;
  Settings& settings;
  Database& db;
  Clock& clock;
  RsaKey& signing_key;
  TokenVerifier& verifier;
  TicketStore& tickets;
  UserStore& users;
  TestSwitches& test;
  MessageIdGenerator& message_ids;
  std::filesystem::path data_dir;

  // Provided by the workspaces module; until it registers, everyone is a member.
  std::function<bool(std::string_view user_id, std::string_view workspace_id)> is_workspace_member =
      [](std::string_view, std::string_view) { return true; };
  // Provided by the workspaces module: an active member who is not blocked there. Every write of
  // a message or other content into a workspace must ask it.
  std::function<bool(std::string_view user_id, std::string_view workspace_id)> can_post =
      [](std::string_view, std::string_view) { return true; };

  // Provided by the notifications module; until it registers, both go nowhere. Every producer
  // (rooms, messages, reactions, DMs, invitations, layout writes) calls these and nothing else,
  // through Services at the time of the event (never a copy taken at registration).
  // publish_user_event: one event under its wire name to every open notification stream of a
  // user (e.g. "channel_last_message_updated", "channel_layout_changed", "dms_changed").
  std::function<void(std::string_view user_id, std::string_view event, const json::object& data)>
      publish_user_event = [](std::string_view, std::string_view, const json::object&) {};
  // notify: keeps a notification in the recipient's feed and sends it as "new_notification".
  std::function<void(NotificationDraft draft)> notify = [](NotificationDraft) {};

  // Objects modules share with later modules (e.g. the realtime gateway), one per type.
  ModuleState modules{};

  // Run after an account was marked deleted, e.g. to end its sign-in sessions.
  std::vector<std::function<void(const UserRecord&)>> account_deleted_hooks{};
  // Provided by the rooms module (modules/rooms/room_directory.h): rooms, members and roles for
  // the modules that build on them. Null until that module registered.
  std::shared_ptr<rooms::RoomDirectory> rooms{};

  // Run by the workspaces module after someone accepted a workspace invitation and is a member
  // (also when they accept one they had accepted before, so hooks must be idempotent).
  // Arguments: invitation id, workspace id, user id. A hook may answer the id of the room the
  // invitation came from; the first answer is what the person is taken to.
  std::vector<std::function<std::optional<std::string>(
      std::string_view invitation_id, std::string_view workspace_id, std::string_view user_id)>>
      invitation_accepted{};

  // Run once when the server begins shutting down (close sockets, flush state).
  std::vector<std::function<void()>> shutdown_hooks;

  // Named data sets for --seed NAME, registered by modules; run once after all modules have
  // registered, before the first request. Must be idempotent (the flag is given on every start).
  std::map<std::string, std::function<void()>, std::less<>> seeds;

  void log(std::string_view message) const;
};

}  // namespace nimbrel::service
