#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nimbrel {

// One stored asset. Offsets point into the table's blob; the generator emits these sorted by key
// (plain byte order) so that lookups can binary-search without building anything at start-up.
struct AssetEntry {
  std::uint32_t key_offset;
  std::uint32_t key_length;
  std::uint32_t data_offset;
  std::uint32_t data_length;
  // Size after decompression, so a request can allocate its buffer once.
  std::uint32_t raw_length;
};

// Read-only view over an embedded, Brotli-compressed asset table.
class AssetTable {
 public:
  AssetTable(std::span<const std::uint8_t> blob, std::span<const AssetEntry> entries)
      : blob_(blob), entries_(entries) {}

  // Exact, case-sensitive match; nullptr when absent.
  const AssetEntry* Find(std::string_view key) const;

  std::string_view KeyOf(const AssetEntry& entry) const;
  std::span<const std::uint8_t> DataOf(const AssetEntry& entry) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  std::size_t CompressedBytes() const;
  std::size_t RawBytes() const;

  // True when every entry lies inside the blob and keys are strictly ascending. A table that fails
  // this is a build fault; binary search over it would silently miss keys.
  bool IsWellFormed() const;

 private:
  std::span<const std::uint8_t> blob_;
  std::span<const AssetEntry> entries_;
};

// Provided by the generated source that embeds a client build.
AssetTable EmbeddedAssetTable();
// Digest of the embedded blob; changes whenever any asset changes.
std::uint64_t EmbeddedAssetDigest();

}  // namespace nimbrel
