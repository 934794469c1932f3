#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auth/rsa_key.h"
#include "auth/token_verifier.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/dispatcher.h"
#include "core/router.h"
#include "core/server.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/test_switches.h"
#include "core/ticket_store.h"
#include "core/user_store.h"

namespace nimbrel::service {

struct AppOptions {
  std::filesystem::path data_dir{};
  std::string listen_address = "127.0.0.1";
  unsigned short port = 3000;
  bool allow_non_loopback = false;
  bool test_mode = false;
  std::vector<std::string> extra_origins{};
  std::string seed{};  // empty: none
  std::string agent_url{};
  std::string agent_model{};
  std::string agent_key_file{};
};

// The whole service: storage, keys, modules and the listening socket. Construction binds the
// port (so port() is known before run()), registers every module and applies the seed.
class App {
 public:
  explicit App(AppOptions options);
  ~App();

  unsigned short port() const { return server_->port(); }
  std::string origin() const { return settings_.public_origin; }
  Services& services() { return *services_; }
  Router& router() { return router_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  asio::io_context& io() { return *io_; }

  // Serves until stop() or, with handle_signals, SIGINT/SIGTERM.
  void run(bool handle_signals);
  // Thread-safe: begins a graceful shutdown.
  void stop();

 private:
  void begin_shutdown();
  AppOptions options_;
  std::unique_ptr<asio::io_context> io_ = std::make_unique<asio::io_context>(1);
  Settings settings_;
  Clock clock_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<RsaKey> key_;
  std::unique_ptr<TokenVerifier> verifier_;
  std::unique_ptr<TicketStore> tickets_;
  std::unique_ptr<UserStore> users_;
  TestSwitches test_;
  MessageIdGenerator message_ids_;
  std::unique_ptr<Services> services_;
  Router router_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<Server> server_;
  bool shutting_down_ = false;
};

}  // namespace nimbrel::service
