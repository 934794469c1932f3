#include "lib/asset_server.h"

#include <string_view>

#include "lib/asset_lookup.h"
#include "lib/content_type.h"

namespace nimbrel {
namespace {

platform::SchemeResponse PlainError(int status, std::string_view text) {
  platform::SchemeResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

platform::SchemeResponse AssetServer::Handle(std::string_view target) {
  const AssetEntry* entry = ResolveAsset(table_, target);
  if (entry == nullptr)
    return PlainError(500, "The application's pages are missing from this build.");
  auto bytes = DecodeAsset(table_, *entry);
  if (!bytes)
    return PlainError(500, "A stored application file is damaged; reinstall the application.");

  const std::string_view key = table_.KeyOf(*entry);
  const std::string_view type = ContentTypeFor(key, *bytes);
  platform::SchemeResponse response;
  response.status = 200;
  response.content_type = std::string(type);
  if (IsTextType(type)) response.content_type += "; charset=utf-8";
  if (type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", content_security_policy_);
  }
  // Chunk names carry content hashes, so they never change meaning; pages do with every release.
  response.headers.emplace_back(
      "Cache-Control", key.starts_with("/assets/") ? "max-age=31536000, immutable" : "no-cache");
  // A stale page asking for a chunk that is gone gets the entry page; without sniffing it fails as
  // a script instead of being run as one.
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.body = std::move(*bytes);
  return response;
}

}  // namespace nimbrel
