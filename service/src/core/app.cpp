/*
 * Builds and runs the service in dependency order: the data folder and stored settings, then the
 * database, signing key, verifier and stores, all bundled into Services for the dispatcher and
 * server. The server binds in the constructor, so the public origin carries the real port before
 * modules register and the seed runs. run() drives the single-threaded io_context, and both stop()
 * and the signal handler lead to begin_shutdown on that loop.
 */
#include "core/app.h"

#include <sys/stat.h>

#include <stdexcept>

#include "modules/modules.h"

namespace nimbrel::service {

App::App(AppOptions options) : options_(std::move(options)) {
  namespace fs = std::filesystem;
  // Every stored file lives in this folder, so there is no default. The folder is created if
  // absent and set to owner-only access.
  if (options_.data_dir.empty()) throw std::runtime_error("--data <folder> is required");
  fs::create_directories(options_.data_dir);
  ::chmod(options_.data_dir.c_str(), 0700);

  auto address = asio::ip::make_address(options_.listen_address);
  if (!address.is_loopback() && !options_.allow_non_loopback) {
    throw std::runtime_error("refusing to listen on non-loopback address " +
                             options_.listen_address +
                             ": the stand-in accepts any e-mail without a password; pass "
                             "--allow-non-loopback to do it anyway");
  }

  // Command-line options win over stored settings because they are assigned after loading.
  settings_ = Settings::load_or_create(options_.data_dir);
  settings_.extra_origins = options_.extra_origins;
  settings_.test_mode = options_.test_mode;
  settings_.agent_url = options_.agent_url;
  settings_.agent_model = options_.agent_model;
  settings_.agent_key_file = options_.agent_key_file;

  db_ = std::make_unique<Database>(options_.data_dir / "service.db");
  key_ = std::make_unique<RsaKey>(RsaKey::load_or_create(options_.data_dir / "signing-key.pem"));
  // verifier_ holds references to key_, settings_ and clock_, which are declared before it and so
  // are destroyed after it.
  verifier_ = std::make_unique<TokenVerifier>(*key_, settings_, clock_);
  tickets_ = std::make_unique<TicketStore>(
      clock_, std::chrono::seconds(settings_.ticket_ttl_seconds),
      static_cast<std::size_t>(settings_.max_tickets_per_user));
  users_ = std::make_unique<UserStore>(*db_, clock_);
  services_ = std::make_unique<Services>(Services{
      .executor = io_->get_executor(),
      .settings = settings_,
      .db = *db_,
      .clock = clock_,
      .signing_key = *key_,
      .verifier = *verifier_,
      .tickets = *tickets_,
      .users = *users_,
      .test = test_,
      .message_ids = message_ids_,
      .data_dir = options_.data_dir,
      .is_workspace_member = [](std::string_view, std::string_view) { return true; },
      .shutdown_hooks = {},
      .seeds = {},
  });
  dispatcher_ = std::make_unique<Dispatcher>(router_, *services_);
  server_ = std::make_unique<Server>(*io_, *dispatcher_, *services_,
                                     tcp::endpoint(address, options_.port));
  std::string host = address.is_unspecified() ? "127.0.0.1" : options_.listen_address;
  if (address.is_v6()) host = "[" + host + "]";
  settings_.public_origin = "http://" + host + ":" + std::to_string(server_->port());

  register_all_modules(router_, *services_);

  // The seed is looked up only after every module has registered, so seeds added during
  // registration are found. An unknown name aborts startup.
  if (!options_.seed.empty()) {
    auto it = services_->seeds.find(options_.seed);
    if (it == services_->seeds.end()) {
      throw std::runtime_error("unknown seed \"" + options_.seed + "\"");
    }
    it->second();
  }
}

App::~App() {
  // Coroutine frames still queued on the loop refer to the services: destroy them while the
  // services exist, and the acceptor before its io_context.
  server_.reset();
  io_.reset();
}

void App::run(bool handle_signals) {
  server_->start();
  std::unique_ptr<asio::signal_set> signals;
  if (handle_signals) {
    signals = std::make_unique<asio::signal_set>(*io_, SIGINT, SIGTERM);
    signals->async_wait([this](const beast::error_code& ec, int) {
      if (!ec) begin_shutdown();
    });
  }
  io_->run();
}

void App::stop() {
  asio::post(*io_, [this] { begin_shutdown(); });
}

void App::begin_shutdown() {
  // A signal and stop() can both arrive, and this flag makes the second call do nothing.
  if (shutting_down_) return;
  shutting_down_ = true;
  server_->stop();
  for (auto& hook : services_->shutdown_hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      services_->log(std::string("shutdown hook: ") + e.what());
    }
  }
  // Give in-flight answers a moment, then end the loop; idle keep-alive connections and open
  // streams are closed when their coroutines are destroyed with the io_context.
  auto timer = std::make_shared<asio::steady_timer>(*io_, std::chrono::milliseconds(300));
  // The timer is captured by shared pointer so it stays alive until it fires.
  timer->async_wait([this, timer](const beast::error_code&) { io_->stop(); });
}

}  // namespace nimbrel::service
