/*
 * Wraps one SQLite connection with a cache of compiled statements, scoped transactions and
 * per-module schema migration. A Statement takes a compiled statement for its text from the
 * Database and, when destroyed, returns it reset and unbound. The Database keeps at most four idle
 * copies per text across at most 2048 texts, and finalizes the rest. SQLite errors become
 * DatabaseError with the connection's message, and migrate runs in one Transaction so a module's
 * steps and its new version land together or not at all.
 */
#include "core/database.h"

namespace nimbrel::service {

namespace {

// Idle copies kept per SQL text: a handler rarely nests the same statement deeper than this.
constexpr std::size_t kIdlePerText = 4;
// Distinct texts kept: ours are constants (a few hundred), plus batch lookups whose text varies
// with the number of ids; past this, statements are compiled and finalized as before.
constexpr std::size_t kMaxTexts = 2048;

}  // namespace

Database::Database(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is adopted before rc is checked because SQLite can return a handle even when
  // opening fails. If fail throws, the Closer then releases it.
  db_.reset(raw);
  if (rc != SQLITE_OK) fail("open " + file.string());
  sqlite3_busy_timeout(raw, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  exec(
      "CREATE TABLE IF NOT EXISTS schema_versions ("
      " module TEXT PRIMARY KEY, version INTEGER NOT NULL)");
}

void Database::exec(std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string message = err ? err : "unknown error";
    sqlite3_free(err);
    throw DatabaseError("database: " + message);
  }
}

void Database::fail(std::string_view what) const {
  throw DatabaseError("database: " + std::string(what) + ": " +
                      (db_ ? sqlite3_errmsg(db_.get()) : "out of memory"));
}

Statement::Statement(Database& db, std::string_view sql) : db_(db), sql_(sql) {
  stmt_.reset(db.take_statement(sql_));
}

Statement::~Statement() {
  if (stmt_) db_.give_back(std::move(sql_), stmt_.release());
}

sqlite3_stmt* Database::take_statement(const std::string& sql) {
  // The most recently returned copy is reused. A copy held by a Statement is out of the list, so
  // nested uses of one text each get their own copy.
  if (auto it = idle_.find(sql); it != idle_.end() && !it->second.empty()) {
    sqlite3_stmt* stmt = it->second.back();
    it->second.pop_back();
    return stmt;
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK) {
    // Frees whatever prepare_v2 produced, then throws with the connection's error, leaving the
    // idle lists unchanged.
    sqlite3_finalize(raw);
    fail("prepare");
  }
  return raw;
}

void Database::give_back(std::string&& sql, sqlite3_stmt* stmt) noexcept {
  // A failed step reports its error again here; the statement itself stays usable.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  try {
    auto it = idle_.find(sql);
    // A new text gets an entry only while fewer than kMaxTexts are held. Past that, the statement
    // falls through to finalize.
    if (it == idle_.end() && idle_.size() < kMaxTexts) {
      it = idle_.emplace(std::move(sql), std::vector<sqlite3_stmt*>{}).first;
    }
    // Example: with four copies of "SELECT 1" already idle, a fifth returned copy is finalized, so
    // releasing twenty at once leaves four.
    if (it != idle_.end() && it->second.size() < kIdlePerText) {
      it->second.push_back(stmt);
      return;
    }
  } catch (...) {
    // Out of memory: the statement is simply not kept.
  }
  sqlite3_finalize(stmt);
}

std::size_t Database::idle_statements() const {
  std::size_t n = 0;
  for (const auto& [sql, list] : idle_) n += list.size();
  return n;
}

Database::~Database() {
  // Before the connection closes: a statement left unfinalized would keep it open.
  for (auto& [sql, list] : idle_) {
    for (sqlite3_stmt* stmt : list) sqlite3_finalize(stmt);
  }
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view need not outlive the bind.
  if (sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    db_.fail("bind");
  }
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) db_.fail("bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail("step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

std::string Statement::column_text(int col) const {
  auto* text = sqlite3_column_text(stmt_.get(), col);
  if (!text) return {};
  // The length comes from column_bytes rather than a terminator, so text with embedded NUL bytes
  // keeps its full length. A NULL column reads as an empty string.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col)));
}

std::optional<std::string> Statement::column_optional_text(int col) const {
  if (column_is_null(col)) return std::nullopt;
  return column_text(col);
}

int64_t Statement::column_int(int col) const { return sqlite3_column_int64(stmt_.get(), col); }
double Statement::column_double(int col) const { return sqlite3_column_double(stmt_.get(), col); }
bool Statement::column_is_null(int col) const {
  return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL;
}

// IMMEDIATE takes the write lock at BEGIN, so a clash with another writer surfaces here, after the
// busy timeout, rather than midway through the work.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  // done_ is set only after COMMIT succeeds, so a failed COMMIT is still rolled back by the
  // destructor.
  db_.exec("COMMIT");
  done_ = true;
}

void migrate(Database& db, std::string_view module, const std::vector<std::string_view>& steps) {
  Transaction tx(db);
  int64_t current = 0;
  {
    Statement q(db, "SELECT version FROM schema_versions WHERE module = ?");
    q.bind(1, module);
    if (q.step()) current = q.column_int(0);
  }
  if (current > static_cast<int64_t>(steps.size())) {
    throw DatabaseError("database: schema of module " + std::string(module) + " is version " +
                        std::to_string(current) + ", newer than this build knows (" +
                        std::to_string(steps.size()) + ")");
  }
  // Example: a stored version 2 with five steps runs steps[2], steps[3] and steps[4], then records
  // 5. A stored 5 runs nothing and writes 5 again.
  for (auto i = static_cast<std::size_t>(current); i < steps.size(); ++i) db.exec(steps[i]);
  Statement up(db,
               "INSERT INTO schema_versions(module, version) VALUES(?, ?)"
               " ON CONFLICT(module) DO UPDATE SET version = excluded.version");
  up.bind_all(module, static_cast<int64_t>(steps.size())).run();
  tx.commit();
}

}  // namespace nimbrel::service
