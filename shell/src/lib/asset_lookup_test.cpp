/*
 * Tests the embedded asset table, request resolution, the asset server and its decoded-byte cache
 * against a fixture table generated from a small sample build. The table tests check key order,
 * bounds and that each entry decodes to its source file. The lookup test runs request targets
 * through the fallback steps down to the entry page. The server tests check headers, caching of
 * large decoded assets within a budget, warming of the entry page's scripts, and the 500 answers
 * for damaged or empty tables. All tests share one fixture table, built on first use.
 */
#include "lib/asset_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/asset_server.h"
#include "lib/asset_table.h"

namespace nimbrel {
namespace {

// The fixture table is produced by the real generator from testdata/dist at build time.
const AssetTable& Fixture() {
  // A function-local static, so the table is built once on first call and every test reuses it.
  static const AssetTable table = EmbeddedAssetTable();
  return table;
}

std::string ResolvedKey(std::string_view target) {
  const AssetEntry* entry = ResolveAsset(Fixture(), target);
  return entry == nullptr ? "<none>" : std::string(Fixture().KeyOf(*entry));
}

// The expected keys are in plain byte order: '(' sorts before '.', which sorts before letters.
// "/.routes/routes.json" shows that a directory whose name starts with a dot is still embedded.
TEST(AssetTableTest, GeneratorEmbedsEveryFileExceptDotFilesSorted) {
  std::vector<std::string> keys;
  for (const auto& entry : Fixture().entries()) keys.emplace_back(Fixture().KeyOf(entry));
  const std::vector<std::string> expected = {
      "/(protected)/(tabs)/r/[roomId].html",
      "/(protected)/(tabs)/settings/account.html",
      "/.routes/routes.json",
      "/assets/Inter-0a1b2c3d.ttf.bin",
      "/assets/index-0123456789abcdef0123456789abcdef.js",
      "/assets/katex-fedcba9876543210fedcba9876543210.css",
      "/assets/logo-4f5e6d.bin",
      "/assets/mono-otto",
      "/assets/mono-woff2-sig",
      "/favicon.ico",
      "/index.html",
      "/live/index.html",
      "/public/assets/logo.png",
      "/r/[roomId].html",
      "/sandbox/html-preview.html",
      "/settings/account.html",
  };
  EXPECT_EQ(keys, expected);
  // Well-formedness is what lets Find's binary search, and so every lookup test below, be trusted.
  EXPECT_TRUE(Fixture().IsWellFormed());
}

TEST(AssetTableTest, EveryEntryDecodesToTheSourceFile) {
  // The directory the fixture table was generated from, so each key can be mapped back to its
  // source file.
  const std::filesystem::path dist = NIMBREL_FIXTURE_DIST;
  for (const auto& entry : Fixture().entries()) {
    const std::string key(Fixture().KeyOf(entry));
    // The leading '/' is dropped because joining an absolute path with operator/ would replace
    // `dist` instead of appending to it.
    std::ifstream in(dist / key.substr(1), std::ios::binary);
    const std::vector<std::uint8_t> source{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    const auto decoded = DecodeAsset(Fixture(), entry);
    ASSERT_TRUE(decoded.has_value()) << key;
    EXPECT_EQ(*decoded, source) << key;
  }
  // Compression may grow tiny files, so the bound allows on average up to 64 bytes of overhead per
  // entry over the raw total.
  EXPECT_LT(Fixture().CompressedBytes(), Fixture().RawBytes() + 64 * Fixture().entries().size());
}

// Each row pairs a target with the key it must land on. Query, fragment and percent-escapes are
// stripped or decoded first. Case differences, unknown room ids, stale chunk hashes and the
// invalid escape "%zz" all miss every step and fall back to "/index.html".
TEST(AssetLookupTest, ResolvesRequestPathsThroughTheFallbackSteps) {
  const struct {
    const char* target;
    const char* key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/favicon.ico", "/favicon.ico"},
      {"/settings/account", "/settings/account.html"},
      {"/settings/account.html", "/settings/account.html"},
      {"/settings/account?tab=1#top", "/settings/account.html"},
      {"/live", "/live/index.html"},
      {"/live/", "/live/index.html"},
      {"/live?x=1", "/live/index.html"},
      {"/(protected)/(tabs)/settings/account", "/(protected)/(tabs)/settings/account.html"},
      {"/(protected)/(tabs)/r/[roomId].html", "/(protected)/(tabs)/r/[roomId].html"},
      {"/r/[roomId]", "/r/[roomId].html"},
      {"/r/%5BroomId%5D", "/r/[roomId].html"},
      {"/r/room_01HZX", "/index.html"},
      {"/assets/index-0123456789abcdef0123456789abcdef.js",
       "/assets/index-0123456789abcdef0123456789abcdef.js"},
      {"/assets/index-ffffffffffffffffffffffffffffffff.js", "/index.html"},
      {"/Index.html", "/index.html"},
      {"/settings/ACCOUNT", "/index.html"},
      {"/%zz", "/index.html"},
  };
  // The target is streamed into the failure message so a failing row can be told apart from the
  // others.
  for (const auto& c : cases) EXPECT_EQ(ResolvedKey(c.target), c.key) << "target " << c.target;
}

TEST(AssetServerTest, SetsTypesPolicyAndCachingByServedAsset) {
  // The policy string is passed in and is expected only on HTML responses.
  AssetServer server(Fixture(), "default-src 'self'");
  const auto header = [](const platform::SchemeResponse& r, std::string_view name) {
    for (const auto& [key, value] : r.headers) {
      if (key == name) return value;
    }
    return std::string("<absent>");
  };

  const auto page = server.Handle("/settings/account");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(header(page, "Content-Security-Policy"), "default-src 'self'");
  EXPECT_EQ(header(page, "Cache-Control"), "no-cache");
  // Searching the body for the page's marker shows the bytes of the account page were served, not
  // just some HTML.
  EXPECT_NE(std::string(page.body->begin(), page.body->end()).find("data-page=\"account\""),
            std::string::npos);

  const auto chunk = server.Handle("/assets/index-0123456789abcdef0123456789abcdef.js");
  EXPECT_EQ(chunk.content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(header(chunk, "Cache-Control"), "max-age=31536000, immutable");
  // Scripts get no policy header, because Handle adds it only when the detected type is text/html.
  EXPECT_EQ(header(chunk, "Content-Security-Policy"), "<absent>");

  // A stale page asking for a chunk that no longer exists gets the entry page, not cached.
  const auto stale = server.Handle("/assets/index-ffffffffffffffffffffffffffffffff.js");
  EXPECT_EQ(stale.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(header(stale, "Cache-Control"), "no-cache");

  // The type comes from ContentTypeFor, which is given both the key and the bytes.
  EXPECT_EQ(server.Handle("/favicon.ico").content_type, "image/vnd.microsoft.icon");
}

TEST(AssetServerTest, KeepsLargeDecodedAssetsWithinItsBudget) {
  // With the fixture's small files: keep anything of 40 bytes or more, 500 bytes in all.
  AssetServer server(Fixture(), "", DecodedAssetLimits{40, 500});
  // The chunk is at least 40 and at most 500 bytes, so its first request decodes it and keeps it,
  // and the second reuses the kept bytes.
  const auto first = server.Handle("/assets/index-0123456789abcdef0123456789abcdef.js");
  const auto again = server.Handle("/assets/index-0123456789abcdef0123456789abcdef.js");
  // Comparing the shared pointers checks identity, not content: equal pointers mean no second
  // decode.
  EXPECT_EQ(first.body, again.body) << "the second request is served from the kept bytes";
  // Only the chunk has been kept so far, so the total equals its size.
  EXPECT_EQ(server.kept_bytes(), first.body->size());
  const auto small = server.Handle("/favicon.ico");
  // The favicon is under the 40-byte minimum, so each request decodes into a fresh buffer and the
  // pointers differ.
  EXPECT_NE(small.body, server.Handle("/favicon.ico").body) << "small assets are decoded again";

  // Pages of about 236 bytes: the oldest goes once the budget is full, the bytes stay right.
  const auto entry = server.Handle("/");
  // Each page is kept as it is served. Once the kept bytes plus the next page would exceed 500,
  // the least recently used entry is dropped first; three pages of about 236 bytes already total
  // about 708.
  const auto account = server.Handle("/settings/account");
  server.Handle("/live");
  // Eviction runs before each new entry is added, so the total never passes the budget.
  EXPECT_LE(server.kept_bytes(), 500u);
  const auto account_again = server.Handle("/settings/account");
  // Evicted or not, a later request must yield the same bytes, re-decoded if needed.
  EXPECT_EQ(*account_again.body, *account.body);
  EXPECT_EQ(*server.Handle("/").body, *entry.body);
  EXPECT_EQ(*server.Handle("/assets/index-0123456789abcdef0123456789abcdef.js").body, *first.body);
}

TEST(AssetServerTest, WarmsTheScriptsOfTheEntryPage) {
  // Every src=" match is collected before any href=" match, which is why b-2 comes before a-1. The
  // remote script, the stylesheet and the repeated b-2 are dropped.
  EXPECT_EQ(ScriptsOfPage(R"(<link rel="modulepreload" href="/assets/a-1.js"><link href="/x.css">
                             <script type="module" src="/assets/b-2.js"></script>
                             <script src="https://cdn.example/c.js"></script>
                             <script src="/assets/b-2.js"></script>)"),
            (std::vector<std::string>{"/assets/b-2.js", "/assets/a-1.js"}));
  // A 1-byte minimum keeps every decoded asset, so kept_bytes shows exactly what warming decoded.
  AssetServer server(Fixture(), "", DecodedAssetLimits{1, 1 << 20});
  server.WarmEntryPage();
  const AssetEntry* chunk = Fixture().Find("/assets/index-0123456789abcdef0123456789abcdef.js");
  ASSERT_NE(chunk, nullptr);
  // WarmEntryPage decodes the page itself without keeping it, so only the scripts it names that
  // exist in the table are counted; the expected total is that one chunk.
  EXPECT_EQ(server.kept_bytes(), chunk->raw_length);
}

TEST(AssetServerTest, DamagedOrIncompleteTablesAnswerWithAnErrorInsteadOfCrashing) {
  const std::string blob =
      "/index.html"
      "not brotli at all";
  const std::vector<std::uint8_t> bytes(blob.begin(), blob.end());
  // Key at 0 with length 11 ("/index.html"), data after it, and a raw length of 100. The data is
  // not Brotli, so decoding fails and Handle answers 500.
  const AssetEntry damaged[] = {{0, 11, 11, static_cast<std::uint32_t>(blob.size() - 11), 100}};
  AssetServer broken(AssetTable(bytes, damaged), "");
  const auto response = broken.Handle("/");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain; charset=utf-8");

  // Decoding to a different length than recorded is damage too.
  const auto& entry = *Fixture().Find("/index.html");
  AssetEntry wrong_length = entry;
  wrong_length.raw_length -= 1;
  // The stored bytes are intact, but one byte off the recorded size is enough for DecodeAsset to
  // refuse them.
  EXPECT_FALSE(DecodeAsset(Fixture(), wrong_length).has_value());

  // Without an entry page, ResolveAsset returns nullptr, which Handle turns into 500.
  AssetServer empty(AssetTable({}, {}), "");
  EXPECT_EQ(empty.Handle("/").status, 500);
}

TEST(AssetTableTest, DetectsUnsortedAndOutOfBoundsEntries) {
  const std::string blob = "/b/a";
  const std::vector<std::uint8_t> bytes(blob.begin(), blob.end());
  // With blob "/b/a", {0,2} is key "/b" and {2,2} is key "/a". Listing "/b" before "/a" breaks the
  // ascending order.
  const AssetEntry unsorted[] = {{0, 2, 0, 0, 0}, {2, 2, 0, 0, 0}};
  EXPECT_FALSE(AssetTable(bytes, unsorted).IsWellFormed());
  // "/a" then "/b" is strictly ascending, and both keys fit inside the 4-byte blob.
  const AssetEntry sorted[] = {{2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
  EXPECT_TRUE(AssetTable(bytes, sorted).IsWellFormed());
  // The key fits, but the data would need bytes 3 to 8 of a 4-byte blob.
  const AssetEntry outside[] = {{2, 2, 3, 5, 0}};
  EXPECT_FALSE(AssetTable(bytes, outside).IsWellFormed());
}

}  // namespace
}  // namespace nimbrel
