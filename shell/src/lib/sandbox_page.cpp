/*
 * Answers requests on the sandbox scheme. A target whose path, with any query cut off, is exactly
 * the preview page gets that page decoded from the asset table along with the sandbox policy.
 * Every other target gets a short plain-text error.
 */
#include "lib/sandbox_page.h"

#include <memory>
#include <vector>

#include "lib/asset_lookup.h"

namespace nimbrel {
namespace {

// The error is marked no-store, so it is never cached.
platform::SchemeResponse PlainError(int status, std::string_view text) {
  platform::SchemeResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.body = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
  return response;
}

}  // namespace

// Matching is byte-exact. "/sandbox/html-preview.html?v=2" is cut to the page path and served,
// while a trailing "/x", a percent-encoded letter or a doubled slash misses and gets 404. A build
// whose table lacks the page gets 404, and a stored entry that fails to decode gets 500. Only the
// served page carries the policy header.
platform::SchemeResponse SandboxPageServer::Handle(std::string_view target) {
  // The page takes no query; a fragment never reaches us.
  const std::string_view path = target.substr(0, target.find('?'));
  if (path != kSandboxPagePath) return PlainError(404, "not found");
  const AssetEntry* entry = table_.Find(kSandboxPagePath);
  if (entry == nullptr) return PlainError(404, "HTML previews are missing from this build.");
  auto bytes = DecodeAsset(table_, *entry);
  if (!bytes) return PlainError(500, "A stored application file is damaged; reinstall the application.");
  platform::SchemeResponse response;
  response.content_type = "text/html; charset=utf-8";
  response.headers.emplace_back("Content-Security-Policy",
                                std::string(kSandboxContentSecurityPolicy));
  response.headers.emplace_back("Cache-Control", "no-cache");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.body = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  return response;
}

}  // namespace nimbrel
