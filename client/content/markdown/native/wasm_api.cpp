// The WebAssembly module's exports. The client writes UTF-8 into the input buffer, calls
// md_build and reads the result header, the words and the string table from linear memory before
// its next call (the buffers are reused).
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tree_builder.h"

namespace {

using nimbrel::markdown::Status;
using nimbrel::markdown::TreeBuilder;

// Read by the client as five little-endian 32-bit words.
struct ResultHeader {
  uint32_t status;
  uint32_t wordsPtr;
  uint32_t wordCount;
  uint32_t stringsPtr;
  uint32_t stringBytes;
};

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

struct State {
  TreeBuilder builder;
  std::unique_ptr<char, FreeDeleter> input;
  uint32_t inputCapacity = 0;
  ResultHeader header{};
};

State& state() {
  static State s;
  return s;
}

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

__attribute__((export_name("md_encoding_version"))) uint32_t md_encoding_version() {
  return nimbrel::markdown::kEncodingVersion;
}

// A buffer of at least `size` bytes for the next input; 0 when memory is exhausted.
__attribute__((export_name("md_input_buffer"))) uint32_t md_input_buffer(uint32_t size) {
  State& s = state();
  if (size > s.inputCapacity) {
    s.input.reset();
    s.inputCapacity = 0;
    // Grows by half again so a growing streamed answer does not reallocate on every chunk.
    const uint64_t want = static_cast<uint64_t>(size) + size / 2;
    if (want > nimbrel::markdown::kMaxInputBytes * 3ull) return 0;
    // malloc rather than new: without exceptions a failed new ends the module.
    s.input.reset(static_cast<char*>(std::malloc(want)));
    if (!s.input) return 0;
    s.inputCapacity = static_cast<uint32_t>(want);
  }
  return Address(s.input.get());
}

// Parses the first `size` bytes of the input buffer; returns the address of the result header.
__attribute__((export_name("md_build"))) uint32_t md_build(uint32_t size, uint32_t flags) {
  State& s = state();
  ResultHeader& h = s.header;
  h = {};
  if (size > s.inputCapacity) {
    h.status = static_cast<uint32_t>(Status::TooLarge);
    return Address(&h);
  }
  h.status = static_cast<uint32_t>(s.builder.Build({s.input.get(), size}, flags));
  if (h.status == static_cast<uint32_t>(Status::Ok)) {
    const auto words = s.builder.Words();
    const auto strings = s.builder.Strings();
    h.wordsPtr = Address(words.data());
    h.wordCount = static_cast<uint32_t>(words.size());
    h.stringsPtr = Address(strings.data());
    h.stringBytes = static_cast<uint32_t>(strings.size());
  }
  return Address(&h);
}

}  // extern "C"
