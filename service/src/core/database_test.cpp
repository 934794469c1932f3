#include "core/database.h"

#include <gtest/gtest.h>

#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  Database db{dir.path() / "t.db"};

  void SetUp() override {
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)");
    for (const char* name : {"a", "b", "c"})
      Statement(db, "INSERT INTO t (name) VALUES (?)").bind(1, name).run();
  }
};

// Reused statements start clean: no leftover binding, row position or error from the last use.
TEST_F(DatabaseTest, ReusedStatementsStartFresh) {
  constexpr const char* kByName = "SELECT id FROM t WHERE name = ?";
  {
    Statement q(db, kByName);
    q.bind(1, "b");
    ASSERT_TRUE(q.step());  // left mid-result on purpose
  }
  {
    Statement q(db, kByName);
    EXPECT_FALSE(q.step()) << "the binding of the last use leaked";
  }
  EXPECT_THROW(Statement(db, "INSERT INTO t (name) VALUES (?)").bind(1, "a").run(), DatabaseError);
  Statement(db, "INSERT INTO t (name) VALUES (?)").bind(1, "d").run();
  Statement count(db, "SELECT COUNT(*) FROM t");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.column_int(0), 4);
}

// A statement in use is never handed out again: the same text nested inside its own loop runs
// on a second compiled copy, and the copies kept are bounded.
TEST_F(DatabaseTest, NestedUseOfOneTextGetsItsOwnStatement) {
  constexpr const char* kAll = "SELECT name FROM t ORDER BY id";
  std::string pairs;
  Statement outer(db, kAll);
  while (outer.step()) {
    Statement inner(db, kAll);
    while (inner.step()) pairs += outer.column_text(0) + inner.column_text(0) + " ";
  }
  EXPECT_EQ(pairs, "aa ab ac ba bb bc ca cb cc ");

  std::vector<Statement> many;
  for (int i = 0; i < 20; ++i) many.emplace_back(db, "SELECT 1");
  many.clear();
  EXPECT_LE(db.idle_statements(), 8u);
}

TEST_F(DatabaseTest, BadSqlIsAnErrorAndLeavesNothingBehind) {
  std::size_t before = db.idle_statements();
  EXPECT_THROW(Statement(db, "SELEC nothing"), DatabaseError);
  EXPECT_EQ(db.idle_statements(), before);
}

}  // namespace
}  // namespace nimbrel::service
