#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/asset_table.h"

namespace nimbrel {

inline constexpr std::string_view kEntryPage = "/index.html";

// The URL path of a request target: query and fragment dropped, percent-escapes decoded (keys are
// file names; invalid escapes are kept literally).
std::string RequestPath(std::string_view target);

// Resolves a request to a stored asset: exact key, then + ".html", then + "/index.html", then the
// entry page. Pages with route parameters are stored under bracketed names, so a concrete room
// path lands on the entry page and the client's router takes over. nullptr only when the table
// lacks an entry page.
const AssetEntry* ResolveAsset(const AssetTable& table, std::string_view target);

// Decompresses one asset. std::nullopt means the stored bytes are corrupt (a build fault).
std::optional<std::vector<std::uint8_t>> DecodeAsset(const AssetTable& table,
                                                     const AssetEntry& entry);

}  // namespace nimbrel
