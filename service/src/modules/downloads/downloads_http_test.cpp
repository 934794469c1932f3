/*
 * Exercises the public download-manifest route: its built-in sample with CORS for a browser
 * origin, and its replacement by a deployment's settings file.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "modules/downloads/downloads_module.h"
#include "testing/test_server.h"

namespace nimbrel::service::downloads {
namespace {

using testing::HttpResult;
using testing::TestServer;
using testing::TestServerOptions;

TEST(DownloadsManifest, ServesTheSampleToBrowserPagesWithoutSignIn) {
  TestServer server;
  // An Origin header is sent, so the answer must echo it back in Access-Control-Allow-Origin.
  HttpResult r = testing::http_request(server.port(), http::verb::get, kManifestPath, "",
                                       {{"Origin", "http://localhost:8081"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "http://localhost:8081");
  // The browser client offers the macOS archive as its disk image and the Windows installer.
  const json::value manifest = r.json();
  const std::string mac(manifest.at("platforms").at("darwin-universal").at("url").as_string());
  EXPECT_TRUE(mac.ends_with(".app.tar.gz")) << mac;
  EXPECT_TRUE(manifest.at("platforms").at("windows-x86_64").at("url").is_string());
}

TEST(DownloadsManifest, ComesFromTheDeploymentSettings) {
  testing::TempDir dir;
  // A settings.json in a fresh data folder sets desktop_downloads; the server started on that
  // folder must serve it as the whole manifest.
  write_file_atomically(dir.path() / "settings.json",
                        R"({"desktop_downloads":{"platforms":{"windows-x86_64":)"
                        R"({"url":"https://dl.test/setup.exe"}}}})",
                        false);
  TestServer server{TestServerOptions{.data_dir = dir.path()}};
  HttpResult r = testing::http_request(server.port(), http::verb::get, kManifestPath);
  // Exact equality: nothing of the sample is merged into the configured manifest.
  EXPECT_EQ(r.json(), json::parse(R"({"platforms":{"windows-x86_64":)"
                                  R"({"url":"https://dl.test/setup.exe"}}})"));
}

}  // namespace
}  // namespace nimbrel::service::downloads
