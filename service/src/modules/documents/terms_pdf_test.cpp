/*
 * Checks that the built terms PDF holds together byte for byte (offsets, stream length and text),
 * and that the service hands it out without a token.
 */
#include "modules/documents/terms_pdf.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_server.h"

namespace nimbrel::service::documents {
namespace {

// Parses the number after the last occurrence of label; rfind means the trailer's startxref wins
// over anything earlier in the file.
std::size_t number_after(const std::string& text, const std::string& label) {
  std::size_t at = text.rfind(label);
  EXPECT_NE(at, std::string::npos) << label;
  return std::stoul(text.substr(at + label.size()));
}

// Readers locate every object through the cross-reference table: one wrong offset and the file
// shows as damaged or blank.
TEST(TermsPdf, IsAStructurallyValidPdf) {
  const std::string& pdf = terms_pdf();
  ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  ASSERT_TRUE(pdf.ends_with("%%EOF\n"));

  const std::size_t xref = number_after(pdf, "startxref\n");
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  const std::size_t count = number_after(pdf, "/Size ");
  // Six objects plus the free entry 0 make seven.
  ASSERT_EQ(count, 7u);
  // "xref\n0 7\n" then 20-byte entries; entry 0 is the free list head.
  std::size_t entries = pdf.find('\n', xref + 5) + 1;
  // Entry i sits 20*i bytes after the first entry and must point at the start of "i 0 obj"; the 6
  // is the length of " 0 obj".
  for (std::size_t i = 1; i < count; ++i) {
    const std::string entry = pdf.substr(entries + 20 * i, 20);
    ASSERT_TRUE(entry.ends_with(" 00000 n \n")) << entry;
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0)
        << "object " << i;
  }

  const std::size_t length = number_after(pdf, "/Length ");
  // The first "stream\n" is the one after the length dictionary; 7 skips it, and the stream must
  // end exactly where /Length says.
  const std::size_t data = pdf.find("stream\n") + 7;
  EXPECT_EQ(pdf.compare(data + length, 10, "endstream\n"), 0);
  EXPECT_NE(pdf.find("(Nimbrel Terms of Service) Tj"), std::string::npos);
}

TEST(TermsPdf, ServedWithoutSignInAsPdf) {
  testing::TestServer server;
  // No token is sent, so a 200 shows the route needs no sign-in.
  testing::HttpResult r = testing::http_request(server.port(), http::verb::get, kTermsPath);
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type"), "application/pdf");
  EXPECT_EQ(r.body, terms_pdf());
}

}  // namespace
}  // namespace nimbrel::service::documents
