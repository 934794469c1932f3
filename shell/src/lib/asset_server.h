#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/asset_table.h"
#include "platform/scheme_handler.h"

namespace nimbrel {

// How many decoded bytes the server keeps. Decoding the entry chunk (about 450 kB) takes some
// 4 ms, handing out kept bytes microseconds, so the large assets are kept after their first
// request. Assets below `min_kept_bytes` decode in well under a millisecond and are not worth
// the memory. The budget bounds the whole: the least recently served asset goes first.
struct DecodedAssetLimits {
  std::size_t min_kept_bytes = 64 * 1024;
  std::size_t budget_bytes = 8 * 1024 * 1024;
};

// Serves the embedded client under the application's scheme. Used on the UI thread only, like
// the scheme handler it implements.
class AssetServer : public platform::SchemeHandler {
 public:
  // `content_security_policy` is sent with every page.
  AssetServer(AssetTable table, std::string content_security_policy, DecodedAssetLimits limits = {})
      : table_(table),
        content_security_policy_(std::move(content_security_policy)),
        limits_(limits) {}

  platform::SchemeResponse Handle(std::string_view target) override;

  // Decodes and keeps the scripts the entry page names, ahead of their first request (the page
  // asks for them as soon as the content process has started).
  void WarmEntryPage();

  // Decoded bytes currently kept, for tests and benchmarks.
  std::size_t kept_bytes() const { return kept_bytes_; }

 private:
  platform::AssetBytes Decoded(const AssetEntry& entry);

  struct Kept {
    const AssetEntry* entry;
    platform::AssetBytes bytes;
    std::uint64_t last_use;
  };

  AssetTable table_;
  std::string content_security_policy_;
  DecodedAssetLimits limits_;
  std::vector<Kept> kept_;
  std::size_t kept_bytes_ = 0;
  std::uint64_t uses_ = 0;
};

// The same-origin script paths an HTML page loads or preloads ("/assets/…js"), each once.
std::vector<std::string> ScriptsOfPage(std::string_view html);

}  // namespace nimbrel
