#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nimbrel::service {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database;

// A prepared statement. Parameters are bound by 1-based index; SQL text is always a constant in
// the code, never built from input. The compiled statement comes from the connection's cache and
// goes back to it, reset, when this object ends (see `Database`).
class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&&) noexcept = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, bool value) {
    return bind(index, static_cast<int64_t>(value ? 1 : 0));
  }
  Statement& bind(int index, double value);
  Statement& bind_null(int index);
  Statement& bind(int index, const std::optional<std::string>& value) {
    return value ? bind(index, std::string_view(*value)) : bind_null(index);
  }

  // Binds all arguments in order starting at 1.
  template <typename... Args>
  Statement& bind_all(const Args&... args) {
    int i = 1;
    (bind(i++, args), ...);
    return *this;
  }

  // True while a row is available.
  bool step();
  // Runs to completion; for statements that return no rows.
  void run();
  void reset();

  std::string column_text(int col) const;
  std::optional<std::string> column_optional_text(int col) const;
  int64_t column_int(int col) const;
  double column_double(int col) const;
  bool column_is_null(int col) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  Database& db_;
  std::string sql_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// One SQLite connection in WAL mode. Not thread-safe: the service uses it from its single I/O
// thread only.
//
// Compiling a statement costs more than running most of ours (a room row, a count), and a list
// request runs a few per room, so compiled statements are kept per SQL text and reused. A
// statement in use is never handed out twice: a nested use of the same text compiles another.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_.get(); }
  // For constant SQL only (schema, pragmas, transaction control).
  void exec(std::string_view sql);
  int64_t changes() const { return sqlite3_changes64(db_.get()); }
  [[noreturn]] void fail(std::string_view what) const;

  // Statements compiled and waiting for reuse (for tests).
  std::size_t idle_statements() const;

 private:
  friend class Statement;
  // An idle compiled statement for `sql`, or a newly compiled one.
  sqlite3_stmt* take_statement(const std::string& sql);
  // Resets `stmt` and keeps it for the next use of `sql`, or finalizes it when enough are kept.
  void give_back(std::string&& sql, sqlite3_stmt* stmt) noexcept;

  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle_;
};

// Commits on commit(); rolls back when destroyed otherwise (an exception in a handler).
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

// Applies a module's schema steps in order. Each module owns its own version counter in the
// schema_versions table, so modules can evolve independently: append steps, never edit old ones.
void migrate(Database& db, std::string_view module, const std::vector<std::string_view>& steps);

}  // namespace nimbrel::service
