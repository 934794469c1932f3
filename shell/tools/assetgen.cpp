// Embeds a client build into the shell: every file of the dist folder is Brotli-compressed into one
// binary blob, pulled into an object file with .incbin, plus a small sorted index. Emitting the
// data as a C array literal would cost minutes of compile time for a 6 MB table.
//
// Usage: nimbrel-assetgen --dist DIR --out DIR [--keep-hidden NAME]...

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string key;
  fs::path source;
  std::vector<std::uint8_t> compressed;
  std::size_t raw_size = 0;
  std::string error;
};

bool IsHidden(const fs::path& component) {
  const std::string name = component.string();
  return !name.empty() && name[0] == '.';
}

// Dot-files are build debris (editor state, OS metadata) except for folders the client build
// deliberately hides, such as its routes manifest.
bool ShouldEmbed(const fs::path& relative, const std::set<std::string>& keep_hidden) {
  const auto last = std::prev(relative.end());
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    if (!IsHidden(*it)) continue;
    if (it != last && keep_hidden.contains(it->string())) continue;
    return false;
  }
  return true;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void Compress(Asset& asset) {
  std::vector<std::uint8_t> raw;
  if (!ReadFile(asset.source, raw)) {
    asset.error = "cannot read " + asset.source.string();
    return;
  }
  asset.raw_size = raw.size();
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(raw.size()), 64);
  asset.compressed.resize(size);
  // The largest standard window (24 bits): the shell decodes with the one-shot decoder, which does
  // not accept the non-standard large-window extension.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             raw.size(), raw.data(), &size, asset.compressed.data())) {
    asset.error = "brotli failed on " + asset.source.string();
    return;
  }
  asset.compressed.resize(size);
}

void CompressAll(std::vector<Asset>& assets) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < assets.size(); i = next++) Compress(assets[i]);
  };
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> threads;
  for (unsigned i = 1; i < count; ++i) threads.emplace_back(worker);
  worker();
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (auto byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Quoting for a string literal inside the generated source (and the assembler string within it).
std::string AsmQuoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += "\\\\\\";
    if (c == '\n') return {};
    out += c;
  }
  return out;
}

// Rewrites the file only when its content changes, so an unchanged client build costs no rebuild.
bool WriteIfChanged(const fs::path& path, const std::string& content) {
  std::vector<std::uint8_t> existing;
  if (fs::exists(path) && ReadFile(path, existing) &&
      std::string(existing.begin(), existing.end()) == content) {
    return true;
  }
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

int Fail(const std::string& message) {
  std::cerr << "nimbrel-assetgen: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dist;
  fs::path out_dir;
  std::set<std::string> keep_hidden;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Fail("missing value after " + arg);
    if (arg == "--dist") {
      dist = argv[++i];
    } else if (arg == "--out") {
      out_dir = argv[++i];
    } else if (arg == "--keep-hidden") {
      keep_hidden.insert(argv[++i]);
    } else {
      return Fail("unknown argument " + arg);
    }
  }
  if (dist.empty() || out_dir.empty()) {
    return Fail("usage: nimbrel-assetgen --dist DIR --out DIR [--keep-hidden NAME]...");
  }
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) return Fail("not a directory: " + dist.string());
  dist = fs::canonical(dist);

  std::vector<Asset> assets;
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path relative = fs::relative(it->path(), dist);
    if (!ShouldEmbed(relative, keep_hidden)) continue;
    assets.push_back({"/" + relative.generic_string(), it->path(), {}, 0, {}});
  }
  if (ec) return Fail("cannot walk " + dist.string() + ": " + ec.message());
  std::sort(assets.begin(), assets.end(),
            [](const Asset& a, const Asset& b) { return a.key < b.key; });
  if (std::none_of(assets.begin(), assets.end(),
                   [](const Asset& a) { return a.key == "/index.html"; })) {
    return Fail(dist.string() + " has no index.html; is it a client build?");
  }

  CompressAll(assets);

  std::vector<std::uint8_t> blob;
  std::ostringstream entries;
  std::size_t raw_total = 0;
  for (const auto& asset : assets) {
    if (!asset.error.empty()) return Fail(asset.error);
    const std::size_t key_offset = blob.size();
    blob.insert(blob.end(), asset.key.begin(), asset.key.end());
    const std::size_t data_offset = blob.size();
    blob.insert(blob.end(), asset.compressed.begin(), asset.compressed.end());
    if (blob.size() > std::numeric_limits<std::uint32_t>::max() ||
        asset.raw_size > std::numeric_limits<std::uint32_t>::max()) {
      return Fail("asset table exceeds 4 GiB");
    }
    raw_total += asset.raw_size;
    entries << "    {" << key_offset << "u, " << asset.key.size() << "u, " << data_offset << "u, "
            << asset.compressed.size() << "u, " << asset.raw_size << "u},\n";
  }

  fs::create_directories(out_dir, ec);
  const fs::path blob_path = fs::absolute(out_dir / "assets.bin");
  const std::string quoted_blob = AsmQuoted(blob_path.string());
  if (quoted_blob.empty()) return Fail("output path contains a newline");

  std::ostringstream source;
  source << "// Generated by nimbrel-assetgen from " << dist.string() << ". Do not edit.\n"
         << "// " << assets.size() << " assets, " << blob.size() << " bytes stored, " << raw_total
         << " bytes raw.\n"
         << "#include <cstdint>\n#include <span>\n\n#include \"lib/asset_table.h\"\n\n"
         << "__asm__(\n"
         << "    \".section .rodata\\n\"\n"
         << "    \".balign 16\\n\"\n"
         << "    \".hidden nimbrel_asset_blob\\n\"\n"
         << "    \".globl nimbrel_asset_blob\\n\"\n"
         << "    \".type nimbrel_asset_blob, @object\\n\"\n"
         << "    \"nimbrel_asset_blob:\\n\"\n"
         << "    \".incbin \\\"" << quoted_blob << "\\\"\\n\"\n"
         << "    \".byte 0\\n\"\n"
         << "    \".size nimbrel_asset_blob, . - nimbrel_asset_blob\\n\"\n"
         << "    \".previous\\n\");\n\n"
         << "extern \"C\" const std::uint8_t nimbrel_asset_blob[];\n\n"
         << "namespace {\n"
         << "constexpr std::size_t kBlobSize = " << blob.size() << "u;\n"
         << "constexpr nimbrel::AssetEntry kEntries[] = {\n"
         << entries.str() << "};\n"
         << "}  // namespace\n\n"
         << "namespace nimbrel {\n"
         << "AssetTable EmbeddedAssetTable() {\n"
         << "  return AssetTable(std::span<const std::uint8_t>(nimbrel_asset_blob, kBlobSize), "
            "kEntries);\n"
         << "}\n"
         // Part of the source so that compiler caches see a changed blob as a changed input.
         << "std::uint64_t EmbeddedAssetDigest() { return 0x" << std::hex << Fnv1a(blob) << std::dec
         << "ull; }\n"
         << "}  // namespace nimbrel\n";

  const std::string blob_text(blob.begin(), blob.end());
  if (!WriteIfChanged(blob_path, blob_text)) return Fail("cannot write " + blob_path.string());
  if (!WriteIfChanged(out_dir / "assets_index.cpp", source.str())) {
    return Fail("cannot write the index source");
  }
  std::cout << "nimbrel-assetgen: " << assets.size() << " assets, " << blob.size()
            << " bytes stored, " << raw_total << " bytes raw\n";
  return 0;
}
