/*
 * Answers scheme requests from the embedded asset table. Handle resolves a target to an entry,
 * gets its decoded bytes through Decoded, and builds a response with a sniffed content type and
 * policy, caching and no-sniff headers. Decoded keeps large decoded assets up to a byte budget,
 * dropping the least recently used first; uses_ serves as a logical clock for that order.
 * WarmEntryPage fills this cache ahead of requests with the scripts the entry page names, which
 * ScriptsOfPage finds by a plain text scan of the HTML.
 */
#include "lib/asset_server.h"

#include <algorithm>
#include <string_view>

#include "lib/asset_lookup.h"
#include "lib/content_type.h"

namespace nimbrel {
namespace {

// Error answers are marked no-store so a transient failure is not replayed from a cache.
platform::SchemeResponse PlainError(int status, std::string_view text) {
  platform::SchemeResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.body = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
  return response;
}

}  // namespace

// A linear scan matches kept entries by address, so only entries from this server's own table ever
// hit. Each call advances uses_, and a hit stamps the entry with it.
platform::AssetBytes AssetServer::Decoded(const AssetEntry& entry) {
  ++uses_;
  for (auto& kept : kept_) {
    if (kept.entry == &entry) {
      kept.last_use = uses_;
      return kept.bytes;
    }
  }
  auto raw = DecodeAsset(table_, entry);
  if (!raw) return nullptr;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*raw));
  const std::size_t size = bytes->size();
  // Assets below the minimum are cheap to decode again. Assets larger than the whole budget could
  // never fit, so both are returned unkept.
  if (size < limits_.min_kept_bytes || size > limits_.budget_bytes) return bytes;
  // Since size is at most the budget, the loop stops at the latest when kept_ is empty and
  // kept_bytes_ is 0.
  while (kept_bytes_ + size > limits_.budget_bytes) {
    const auto oldest =
        std::min_element(kept_.begin(), kept_.end(),
                         [](const Kept& a, const Kept& b) { return a.last_use < b.last_use; });
    kept_bytes_ -= oldest->bytes->size();
    kept_.erase(oldest);
  }
  kept_.push_back({&entry, bytes, uses_});
  kept_bytes_ += size;
  return bytes;
}

platform::SchemeResponse AssetServer::Handle(std::string_view target) {
  const AssetEntry* entry = ResolveAsset(table_, target);
  if (entry == nullptr)
    return PlainError(500, "The application's pages are missing from this build.");
  platform::AssetBytes bytes = Decoded(*entry);
  if (!bytes)
    return PlainError(500, "A stored application file is damaged; reinstall the application.");

  const std::string_view key = table_.KeyOf(*entry);
  // The type is chosen from both the key and the decoded bytes, which is why it is computed only
  // after decoding.
  const std::string_view type = ContentTypeFor(key, *bytes);
  platform::SchemeResponse response;
  response.status = 200;
  response.content_type = std::string(type);
  // Only text types get a charset suffix; binary types such as image/vnd.microsoft.icon stay bare.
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
  response.body = std::move(bytes);
  return response;
}

// Does nothing if the table has no entry page or the page fails to decode.
void AssetServer::WarmEntryPage() {
  const AssetEntry* page = table_.Find(kEntryPage);
  if (page == nullptr) return;
  // The page is decoded directly rather than through Decoded, so the page itself is not kept by
  // warming.
  const auto html = DecodeAsset(table_, *page);
  if (!html) return;
  for (const auto& path :
       ScriptsOfPage(std::string_view(reinterpret_cast<const char*>(html->data()), html->size()))) {
    // Script paths absent from the table are skipped; Decoded keeps the rest only if they meet the
    // size limits.
    if (const AssetEntry* entry = table_.Find(path)) Decoded(*entry);
  }
}

// Both attribute patterns scan the whole text in turn, so all src values come before all href
// values. Advancing by one past each match finds every occurrence.
std::vector<std::string> ScriptsOfPage(std::string_view html) {
  std::vector<std::string> paths;
  for (std::string_view attribute : {"src=\"", "href=\""}) {
    for (std::size_t at = html.find(attribute); at != std::string_view::npos;
         at = html.find(attribute, at + 1)) {
      const std::size_t start = at + attribute.size();
      const std::size_t end = html.find('"', start);
      // An unterminated quote ends the scan for this attribute, since no later value of it can
      // close either.
      if (end == std::string_view::npos) break;
      const std::string_view value = html.substr(start, end - start);
      if (value.starts_with("/assets/") && value.ends_with(".js") &&
          std::find(paths.begin(), paths.end(), value) == paths.end()) {
        paths.emplace_back(value);
      }
    }
  }
  return paths;
}

}  // namespace nimbrel
