#pragma once

#include <string>

namespace nimbrel::service::documents {

// The path the sign-in screen links its "Terms" to.
inline constexpr const char* kTermsPath = "/assets/files/Nimbrel-Terms-2026-01-23.pdf";

// A one-page PDF with the placeholder terms of a local deployment. Built once from text rather
// than kept as a binary, so the wording stays reviewable and the byte offsets are always right.
const std::string& terms_pdf();

}  // namespace nimbrel::service::documents
