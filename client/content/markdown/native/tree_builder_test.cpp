#include "tree_builder.h"

#include <gtest/gtest.h>
#include <md4c.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tree_check.h"

namespace nimbrel::markdown {
namespace {

constexpr uint32_t kMessageFlags =
    MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS | MD_FLAG_NOHTML | kStrictDollarMath;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The examples of one of md4c's test files ("→" stands for a tab).
std::vector<std::string> Examples(const std::string& file) {
  std::istringstream in(ReadFile(std::string(MD4C_TEST_DIR) + "/" + file));
  std::vector<std::string> examples;
  std::string line, markdown;
  enum { kText, kMarkdown, kHtml } state = kText;
  const std::string fence(32, '`');
  while (std::getline(in, line)) {
    if (line.rfind(fence + " example", 0) == 0) {
      state = kMarkdown;
      markdown.clear();
    } else if (state == kMarkdown && line == ".") {
      state = kHtml;
    } else if (state == kHtml && line == fence) {
      state = kText;
      for (size_t at; (at = markdown.find("\xE2\x86\x92")) != std::string::npos;)
        markdown.replace(at, 3, "\t");
      examples.push_back(markdown);
    } else if (state == kMarkdown) {
      markdown += line + "\n";
    }
  }
  return examples;
}

std::string CheckBuild(TreeBuilder& builder, std::string_view input, uint32_t flags) {
  const Status status = builder.Build(input, flags);
  if (status != Status::Ok) return "status " + std::to_string(static_cast<uint32_t>(status));
  return CheckTree(builder.Words(), builder.Strings(), Utf16Length(input));
}

// Every example of md4c's test files builds a valid tree under its own options and under the
// message options, with the sanitizers watching (the client-side conformance test compares the
// HTML; this one is about memory and the encoding's rules).
TEST(MarkdownTreeBuilder, BuildsValidTreesForMd4cExamples) {
  const std::pair<const char*, uint32_t> files[] = {
      {"spec.txt", 0},
      {"coverage.txt", 0},
      {"permissive-email-autolinks.txt", MD_FLAG_PERMISSIVEEMAILAUTOLINKS},
      {"permissive-url-autolinks.txt", MD_FLAG_PERMISSIVEURLAUTOLINKS},
      {"permissive-www-autolinks.txt", MD_FLAG_PERMISSIVEWWWAUTOLINKS},
      {"tables.txt", MD_FLAG_TABLES},
      {"strikethrough.txt", MD_FLAG_STRIKETHROUGH},
      {"tasklists.txt", MD_FLAG_TASKLISTS},
      {"latex-math.txt", MD_FLAG_LATEXMATHSPANS},
      {"underline.txt", MD_FLAG_UNDERLINE},
      {"wiki-links.txt", MD_FLAG_WIKILINKS},
  };
  TreeBuilder builder;
  size_t count = 0;
  for (const auto& [file, flags] : files) {
    const auto examples = Examples(file);
    EXPECT_FALSE(examples.empty()) << file;
    for (size_t n = 0; n < examples.size(); ++n) {
      EXPECT_EQ(CheckBuild(builder, examples[n], flags), "") << file << " #" << n + 1;
      EXPECT_EQ(CheckBuild(builder, examples[n], kMessageFlags), "") << file << " #" << n + 1;
      ++count;
    }
  }
  EXPECT_GT(count, 700u);
}

TEST(MarkdownTreeBuilder, BuildsValidTreesForPathologicalInputs) {
  std::string nestedEmphasis, quotes, lists, links;
  for (int i = 0; i < 20000; ++i) nestedEmphasis += "*a **a ";
  nestedEmphasis += "b";
  for (int i = 0; i < 20000; ++i) nestedEmphasis += " a** a*";
  for (int i = 0; i < 20000; ++i) quotes += "> ";
  quotes += "a";
  for (int i = 0; i < 1000; ++i) lists += std::string(2 * i, ' ') + "* a\n";
  for (int i = 0; i < 20000; ++i) links += "[t](/u) $1 and $2 ";
  TreeBuilder builder;
  for (const std::string* input : {&nestedEmphasis, &quotes, &lists, &links}) {
    EXPECT_EQ(CheckBuild(builder, *input, kMessageFlags), "");
  }
}

// md4c can report the end of a span it never began: here the opening dollar of a math span ends
// up inside a bare URL, yet the math span's leave event still comes (found by the fuzz target).
TEST(MarkdownTreeBuilder, StaysWellFormedWhenMd4cEventsAreUnbalanced) {
  const std::string input("](https://docs.el\x1f?$\0a^$.\n", 26);
  TreeBuilder builder;
  for (uint32_t flags : {0x1f6cu, kMessageFlags}) {
    EXPECT_EQ(CheckBuild(builder, input, flags), "") << flags;
  }
}

// md4c 0.4.8 reads one byte past text ending in "](" (found by the fuzz target); the builder parses
// a padded copy, so under AddressSanitizer this input, at the end of its own allocation, passes.
TEST(MarkdownTreeBuilder, KeepsMd4cReadsInsideItsCopy) {
  for (const char* text : {"[](", "[](t[](", "a [b](c", "[x]("}) {
    const size_t n = std::strlen(text);
    const auto exact = std::make_unique<char[]>(n);  // no terminator after the text
    std::memcpy(exact.get(), text, n);
    TreeBuilder builder;
    for (uint32_t flags : {0u, kMessageFlags}) {
      EXPECT_EQ(CheckBuild(builder, std::string_view(exact.get(), n), flags), "") << text;
    }
  }
}

TEST(MarkdownTreeBuilder, RefusesMalformedUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", true},
      {"\xC3", false},                 // cut short
      {"\xC0\xAF", false},             // overlong "/"
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"ok\x80", false},               // stray continuation byte
      {std::string("a\0b", 3), true},  // NUL is text (shown as U+FFFD)
  };
  TreeBuilder builder;
  for (const auto& [input, valid] : cases) {
    EXPECT_EQ(IsWellFormedUtf8(input), valid) << input;
    EXPECT_EQ(builder.Build(input, 0), valid ? Status::Ok : Status::InvalidUtf8) << input;
  }
}

// Offsets found on a re-parse (with escapes inserted before price dollars) still point into the
// caller's text.
TEST(MarkdownTreeBuilder, KeepsSourceOffsetsAcrossTheDollarReparse) {
  const std::string input = "$5 and **bold** $10, then $x$ and **more**";
  TreeBuilder builder;
  ASSERT_EQ(builder.Build(input, kMessageFlags), Status::Ok);
  ASSERT_EQ(CheckTree(builder.Words(), builder.Strings(), Utf16Length(input)), "");
  std::vector<std::string> strong;
  size_t maths = 0;
  const auto words = builder.Words();
  for (size_t i = 0; i < words.size();) {
    const uint32_t kind = words[i];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == static_cast<uint32_t>(Kind::Strong))
      strong.push_back(input.substr(words[i + 1], words[i + 2] - words[i + 1]));
    if (kind == static_cast<uint32_t>(Kind::LatexMathInline)) ++maths;
    i += kHeaderWords + kLayouts[kind].fieldWords;
  }
  EXPECT_EQ(strong, (std::vector<std::string>{"bold", "more"}));
  EXPECT_EQ(maths, 1u);
}

}  // namespace
}  // namespace nimbrel::markdown
