/*
 * Checks what Settings::load_or_create makes of a data folder: the generated error-report key, the
 * values it refuses, and how a configured public URL maps stored paths to sent URLs. Each case
 * writes or reuses a settings.json in a temporary folder and loads it again, so what is checked is
 * what the file round trip keeps.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "testing/test_server.h"

namespace nimbrel::service {
namespace {

// The key must be 32 lower-case hex characters. A second load of the same folder must return the
// same key, and another folder must get a different one.
TEST(Settings, TheErrorReportKeyIsRandomPerDataFolderAndStable) {
  testing::TempDir a, b;
  Settings first = Settings::load_or_create(a.path());
  EXPECT_EQ(first.error_report_public_key.size(), 32u);
  EXPECT_EQ(first.error_report_public_key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Settings::load_or_create(a.path()).error_report_public_key,
            first.error_report_public_key);
  EXPECT_NE(Settings::load_or_create(b.path()).error_report_public_key,
            first.error_report_public_key);

  // A folder from before error reports: the key is added once and the other settings stay.
  testing::TempDir older;
  // A settings file that holds only client_id stands for a folder written before the key existed.
  // Loading must keep client_id, add a key, and return that same key on the next load.
  write_file_atomically(older.path() / "settings.json", R"({"client_id":"mine"})", false);
  Settings upgraded = Settings::load_or_create(older.path());
  EXPECT_EQ(upgraded.client_id, "mine");
  EXPECT_EQ(Settings::load_or_create(older.path()).error_report_public_key,
            upgraded.error_report_public_key);
  EXPECT_NE(read_file(older.path() / "settings.json").find("\"client_id\":\"mine\""),
            std::string::npos);

  // public_origin is set by hand here. The expected DSN puts the key as user info before the
  // origin's host and port, and ends with project id 1 because this folder sets none.
  first.public_origin = "http://127.0.0.1:3000";
  EXPECT_EQ(first.error_report_dsn(),
            "http://" + first.error_report_public_key + "@127.0.0.1:3000/1");
}

// Each case is written as the whole settings file. Loading must throw std::runtime_error whose
// message names the field, and a load that returns counts as a failure. The cases are keys that
// are empty or hold a dash, project ids with a slash or given as a number, a zero idle time-out,
// incomplete desktop_downloads objects, and public URLs that are relative, not http(s), or carry a
// query.
TEST(Settings, RefusesValuesThatWouldBreakClientsNamingTheSetting) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"error_report_public_key":"a-b"})", "error_report_public_key"},
      {R"({"error_report_public_key":""})", "error_report_public_key"},
      {R"({"error_report_project_id":"1/2"})", "error_report_project_id"},
      {R"({"error_report_project_id":7})", "error_report_project_id"},
      {R"({"realtime_idle_timeout_seconds":0})", "realtime_idle_timeout_seconds"},
      {R"({"desktop_downloads":{"urls":[]}})", "desktop_downloads"},
      {R"({"desktop_downloads":{"platforms":[]}})", "desktop_downloads"},
      {R"({"public_url":"/chat"})", "public_url"},
      {R"({"public_url":"ftp://chat.example.test"})", "public_url"},
      {R"({"public_url":"https://chat.example.test/?x=1"})", "public_url"},
  };
  for (const auto& [text, field] : cases) {
    SCOPED_TRACE(text);
    testing::TempDir dir;
    write_file_atomically(dir.path() / "settings.json", text, false);
    try {
      Settings::load_or_create(dir.path());
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
    }
  }
}

// Without public_url, absolute_url prefixes a stored path with public_origin. With a public_url
// that has a path, "/static/a.png" gains that base. Absolute URLs, protocol-relative URLs and the
// empty string pass through unchanged, and stored_url reverses each mapping.
TEST(Settings, PublicUrlDefaultsToTheListenAddressAndMapsOurPathsBothWays) {
  testing::TempDir dir;
  Settings s = Settings::load_or_create(dir.path());
  s.public_origin = "http://127.0.0.1:3000";
  EXPECT_EQ(s.absolute_url("/static/a.png"), "http://127.0.0.1:3000/static/a.png");

  write_file_atomically(dir.path() / "settings.json",
                        R"({"public_url":"https://chat.example.test/nimbrel/"})", false);
  // The reload replaces s entirely, so public_origin has to be set again before absolute_url is
  // used.
  s = Settings::load_or_create(dir.path());
  s.public_origin = "http://127.0.0.1:3000";
  const std::vector<std::pair<std::string, std::string>> stored_to_wire = {
      {"/static/a.png", "https://chat.example.test/nimbrel/static/a.png"},
      {"https://cdn.example.org/a.png", "https://cdn.example.org/a.png"},
      {"//cdn.example.org/a.png", "//cdn.example.org/a.png"},
      {"", ""},
  };
  for (const auto& [stored, wire] : stored_to_wire) {
    EXPECT_EQ(s.absolute_url(stored), wire) << stored;
    EXPECT_EQ(s.stored_url(wire), stored) << wire;
  }
  // Only our own base maps back to a path; a look-alike host does not.
  EXPECT_EQ(s.stored_url("https://chat.example.test/nimbrelx/a.png"),
            "https://chat.example.test/nimbrelx/a.png");
}

}  // namespace
}  // namespace nimbrel::service
