// Error-report envelopes come from any page that has the public key; parsing must reject bad
// input with EnvelopeError only, and whatever it keeps must serialise to valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modules/error_reports/report_envelope.h"

using namespace nimbrel::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const json::object parsed = error_reports::parse_envelope(bytes);
    json::error_code ec;
    json::parse_options deep;
    deep.max_depth = 1024;  // kept payloads are nested inside the envelope's own objects
    json::parse(json::serialize(parsed), ec, {}, deep);
    if (ec) std::abort();
  } catch (const error_reports::EnvelopeError&) {
  }
  return 0;
}
