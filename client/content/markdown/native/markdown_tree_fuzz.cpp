// libFuzzer target for the tree builder: any bytes, under any accepted options, must build a tree
// that keeps every rule of the encoding (or be refused as malformed UTF-8), with AddressSanitizer
// watching md4c and the builder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tree_builder.h"
#include "tree_check.h"

namespace {

nimbrel::markdown::TreeBuilder& Builder() {
  static nimbrel::markdown::TreeBuilder builder;  // reused, as in the client
  return builder;
}

void BuildAndCheck(std::string_view text, uint32_t flags) {
  using nimbrel::markdown::Status;
  auto& builder = Builder();
  const Status status = builder.Build(text, flags);
  if (status == Status::InvalidUtf8) {
    if (nimbrel::markdown::IsWellFormedUtf8(text)) std::abort();
    return;
  }
  if (status != Status::Ok) std::abort();
  const std::string problem = nimbrel::markdown::CheckTree(builder.Words(), builder.Strings(),
                                                           nimbrel::markdown::Utf16Length(text));
  if (!problem.empty()) {
    std::fprintf(stderr, "invalid tree: %s\n", problem.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first four bytes choose the options (the builder drops the ones it does not accept).
  uint32_t flags;
  std::memcpy(&flags, data, sizeof flags);
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  BuildAndCheck(text, flags);
  if (!nimbrel::markdown::IsWellFormedUtf8(text)) {
    // Also parse the text with every non-ASCII byte replaced, so malformed input still reaches
    // md4c.
    std::string ascii(text);
    for (char& c : ascii) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    BuildAndCheck(ascii, flags);
  }
  return 0;
}
