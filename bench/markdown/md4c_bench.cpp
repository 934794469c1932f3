// Native md4c on the same inputs as bench/markdown/markdown.mjs: md4c's parse alone (callbacks
// that do nothing), the tree builder (md4c plus the flat tree, the code the WebAssembly module
// runs) and md4c's own HTML renderer.
#include <benchmark/benchmark.h>
#include <md4c-html.h>
#include <md4c.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tree_builder.h"

namespace {

// The same flags reach all three benchmarks, so each parses the same dialect; the tree builder
// adds its own strict-math bit on top.
constexpr unsigned kFlags = MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS | MD_FLAG_NOHTML;

// Read on the first call and kept for the whole run; AGENT_ANSWER names the file, read as raw
// bytes.
const std::string& Answer() {
  static const std::string text = [] {
    std::ifstream in(AGENT_ANSWER, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

// which is the benchmark argument: 0 gives the text once, 1 repeats it and cuts it to exactly
// 1,000,000 bytes, and anything else gives 500 prefixes of growing length.
std::vector<std::string> Inputs(int which) {
  const std::string& a = Answer();
  switch (which) {
    case 0: return {a};
    case 1: {
      std::string big;
      while (big.size() < 1'000'000) big += a;
      big.resize(1'000'000);
      return {big};
    }
    default: {
      std::vector<std::string> prefixes;
      // Prefix i is ceil(i * size / 500) bytes, so the last one is the whole text; a 20,000-byte
      // text gives prefixes of 40, 80, and so on up to 20,000 bytes.
      for (size_t i = 1; i <= 500; ++i) prefixes.push_back(a.substr(0, (i * a.size() + 499) / 500));
      return prefixes;
    }
  }
}

// Indexed by the same argument as Inputs.
const char* kNames[] = {"20kB answer", "1MB document", "500 prefixes"};

int NoBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int NoSpan(MD_SPANTYPE, void*, void*) { return 0; }
int NoText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

template <typename Parse>
void Run(benchmark::State& state, Parse parse) {
  // The inputs are built before the timed loop, so copying and slicing them is not measured.
  const auto inputs = Inputs(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (const auto& s : inputs) bytes += s.size();
  for (auto _ : state) {
    for (const auto& s : inputs) parse(s);
  }
  // Bytes per iteration are summed over all inputs, so the prefix case reports the total of its
  // 500 prefixes.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetLabel(kNames[state.range(0)]);
}

void Md4cParse(benchmark::State& state) {
  // The callbacks do nothing and return 0, so md4c walks the whole document and builds nothing.
  MD_PARSER parser{0, kFlags, NoBlock, NoBlock, NoSpan, NoSpan, NoText, nullptr, nullptr};
  Run(state, [&](const std::string& s) {
    benchmark::DoNotOptimize(md_parse(s.data(), static_cast<MD_SIZE>(s.size()), &parser, nullptr));
  });
}

void TreeBuilder(benchmark::State& state) {
  nimbrel::markdown::TreeBuilder builder;
  Run(state, [&](const std::string& s) {
    // One builder is reused across calls; with the strict-math bit, Build may parse the same input
    // more than once.
    builder.Build(s, kFlags | nimbrel::markdown::kStrictDollarMath);
    benchmark::DoNotOptimize(builder.Words().data());
  });
}

void Md4cHtml(benchmark::State& state) {
  std::string out;
  Run(state, [&](const std::string& s) {
    // Clearing keeps the string's capacity, so later iterations append without reallocating.
    out.clear();
    md_html(
        s.data(), static_cast<MD_SIZE>(s.size()),
        [](const MD_CHAR* t, MD_SIZE n, void* u) { static_cast<std::string*>(u)->append(t, n); },
        &out, kFlags, 0);
    benchmark::DoNotOptimize(out.data());
  });
}

}  // namespace

BENCHMARK(Md4cParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeBuilder)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Md4cHtml)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
