// Cost of serving the embedded client: the largest script chunk (decoded on its first request,
// then served from the server's kept bytes), and page paths that go through the fallback steps.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lib/asset_lookup.h"
#include "lib/asset_server.h"
#include "lib/asset_table.h"

namespace {

const nimbrel::AssetTable& Table() {
  static const nimbrel::AssetTable table = nimbrel::EmbeddedAssetTable();
  return table;
}

// The entry chunk is the largest script under /assets/.
std::string LargestChunk() {
  std::string best;
  std::uint32_t best_size = 0;
  for (const auto& entry : Table().entries()) {
    const auto key = Table().KeyOf(entry);
    if (key.starts_with("/assets/") && key.ends_with(".js") && entry.raw_length > best_size) {
      best = std::string(key);
      best_size = entry.raw_length;
    }
  }
  return best;
}

void BM_EntryChunkLookupAndDecode(benchmark::State& state) {
  const std::string path = LargestChunk();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto* entry = nimbrel::ResolveAsset(Table(), path);
    auto raw = nimbrel::DecodeAsset(Table(), *entry);
    bytes += raw->size();
    benchmark::DoNotOptimize(raw);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetLabel(path);
}
BENCHMARK(BM_EntryChunkLookupAndDecode);

// The request the web view makes, with the chunk not yet kept: lookup, decode, headers.
void BM_EntryChunkRequestFirst(benchmark::State& state) {
  const std::string path = LargestChunk();
  for (auto _ : state) {
    state.PauseTiming();
    auto server = std::make_unique<nimbrel::AssetServer>(Table(), "default-src 'self'");
    state.ResumeTiming();
    auto response = server->Handle(path);
    benchmark::DoNotOptimize(response);
    state.PauseTiming();
    server.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EntryChunkRequestFirst);

// Every later request, and the first one too once the entry page's scripts were warmed while the
// content process started.
void BM_EntryChunkRequestKept(benchmark::State& state) {
  nimbrel::AssetServer server(Table(), "default-src 'self'");
  server.WarmEntryPage();
  const std::string path = LargestChunk();
  for (auto _ : state) {
    auto response = server.Handle(path);
    benchmark::DoNotOptimize(response);
  }
  state.counters["kept_bytes"] = static_cast<double>(server.kept_bytes());
}
BENCHMARK(BM_EntryChunkRequestKept);

// Decoding the entry page's scripts ahead of their first request (off the request path).
void BM_WarmEntryPage(benchmark::State& state) {
  for (auto _ : state) {
    nimbrel::AssetServer server(Table(), "default-src 'self'");
    server.WarmEntryPage();
    benchmark::DoNotOptimize(server.kept_bytes());
  }
}
BENCHMARK(BM_WarmEntryPage);

void BM_PageLookup(benchmark::State& state, const char* path) {
  for (auto _ : state) benchmark::DoNotOptimize(nimbrel::ResolveAsset(Table(), path));
}
BENCHMARK_CAPTURE(BM_PageLookup, exact, "/index.html");
BENCHMARK_CAPTURE(BM_PageLookup, html_suffix, "/settings/account");
BENCHMARK_CAPTURE(BM_PageLookup, index_suffix, "/live");
BENCHMARK_CAPTURE(BM_PageLookup, entry_fallback, "/r/room_01HZX3K9Q2?tab=files");

void BM_EntryPageLookupAndDecode(benchmark::State& state) {
  for (auto _ : state) {
    auto raw = nimbrel::DecodeAsset(Table(), *nimbrel::ResolveAsset(Table(), "/r/room_01HZX"));
    benchmark::DoNotOptimize(raw);
  }
}
BENCHMARK(BM_EntryPageLookupAndDecode);

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("asset_entries", std::to_string(Table().entries().size()));
  benchmark::AddCustomContext("asset_bytes_compressed", std::to_string(Table().CompressedBytes()));
  benchmark::AddCustomContext("asset_bytes_raw", std::to_string(Table().RawBytes()));
  benchmark::AddCustomContext("entry_chunk", LargestChunk());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
