#include "modules/documents/terms_pdf.h"

#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel::service::documents {

namespace {

struct Line {
  int size;  // points
  std::string_view text;
};

// Placeholder wording: a local deployment has no contract to show, and must not look as if it had.
constexpr Line kLines[] = {
    {18, "Nimbrel Terms of Service"},
    {11, "Version of 23 January 2026"},
    {11, ""},
    {11, "This document is a placeholder served by the local Nimbrel service."},
    {11, "It is not a contract and grants or takes away no rights."},
    {11, ""},
    {11, "1. Use. The local service exists for development and testing only."},
    {11, "2. Data. Everything you enter stays in the service's data folder on this machine."},
    {11, "3. No warranty. The local service is provided as is, without any warranty."},
    {11, "4. Replacement. A real deployment replaces this file with its own terms."},
};

std::string escape_pdf_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string content_stream() {
  std::string s = "BT\n72 720 Td\n";
  int previous = 0;
  for (const Line& line : kLines) {
    // Move down by the leading of the line just written (none before the first).
    if (previous != 0) s += "0 -" + std::to_string(previous + 6) + " Td\n";
    s += "/F1 " + std::to_string(line.size) + " Tf\n(" + escape_pdf_text(line.text) + ") Tj\n";
    previous = line.size;
  }
  s += "ET\n";
  return s;
}

std::string build() {
  const std::string stream = content_stream();
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
      "<< /Title (Nimbrel Terms of Service) /Producer (nimbrel-service) >>",
  };
  // The comment of high bytes tells transfer tools the file is binary.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // Every cross-reference entry is exactly 20 bytes: a 10-digit offset, generation, type.
    std::string digits = std::to_string(offset);
    pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

const std::string& terms_pdf() {
  static const std::string pdf = build();
  return pdf;
}

}  // namespace nimbrel::service::documents
