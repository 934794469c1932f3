/*
 * Looks up and bounds-checks entries of a read-only asset table whose entries index into one byte
 * blob. Keys and data are spans of the blob addressed by offset and length, and Find
 * binary-searches entries that must be sorted by key. IsWellFormed checks the bounds and order
 * that KeyOf, DataOf and Find rely on without checking themselves.
 */
#include "lib/asset_table.h"

#include <algorithm>

namespace nimbrel {

std::string_view AssetTable::KeyOf(const AssetEntry& entry) const {
  return {reinterpret_cast<const char*>(blob_.data()) + entry.key_offset, entry.key_length};
}

std::span<const std::uint8_t> AssetTable::DataOf(const AssetEntry& entry) const {
  return blob_.subspan(entry.data_offset, entry.data_length);
}

// lower_bound needs the entries sorted by key in byte order; on a table that is out of order it
// can miss keys that are present.
const AssetEntry* AssetTable::Find(std::string_view key) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [this](const AssetEntry& entry, std::string_view wanted) { return KeyOf(entry) < wanted; });
  if (it == entries_.end() || KeyOf(*it) != key) return nullptr;
  return &*it;
}

std::size_t AssetTable::CompressedBytes() const {
  std::size_t total = 0;
  for (const auto& entry : entries_) total += entry.data_length;
  return total;
}

std::size_t AssetTable::RawBytes() const {
  std::size_t total = 0;
  for (const auto& entry : entries_) total += entry.raw_length;
  return total;
}

bool AssetTable::IsWellFormed() const {
  // Checking the offset first and then comparing the length against the remaining room avoids
  // computing offset + length, so the test cannot overflow or underflow.
  const auto fits = [this](std::uint64_t offset, std::uint64_t length) {
    return offset <= blob_.size() && length <= blob_.size() - offset;
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& entry = entries_[i];
    if (!fits(entry.key_offset, entry.key_length) || !fits(entry.data_offset, entry.data_length)) {
      return false;
    }
    // Strict ascent also rejects duplicate keys, which would otherwise leave it unclear which
    // entry Find returns.
    if (i > 0 && !(KeyOf(entries_[i - 1]) < KeyOf(entry))) return false;
  }
  return true;
}

}  // namespace nimbrel
