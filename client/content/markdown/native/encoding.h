// The flat encoding of a Markdown tree that the tree builder writes and the client decodes once
// (decodeTree.ts mirrors every number here; encoding.test.ts compares the two).
//
// The tree is a sequence of 32-bit words in document order. A node is
//   kind, start, end, fields...
// where start/end are the node's source range in UTF-16 code units of the input (what a
// JavaScript string index means). A container node is followed by its children and closed by one
// End word; a leaf node has no End word. A string field is two words, offset and length in UTF-16
// code units into the string table, which is one UTF-8 buffer the client decodes in one call.
#pragma once

#include <array>
#include <cstdint>

namespace nimbrel::markdown {

// Bumped whenever a kind, a field or their order changes; the client refuses a module whose
// version differs from its own.
inline constexpr uint32_t kEncodingVersion = 2;

enum class Kind : uint32_t {
  End = 0,
  // Blocks.
  Document = 1,
  Paragraph = 2,
  Heading = 3,  // level
  Blockquote = 4,
  UnorderedList = 5,  // isTight, marker character
  OrderedList = 6,    // isTight, start number, delimiter character
  ListItem = 7,       // task state (TaskState), task mark offset (UTF-16, 0 when no task)
  CodeBlock = 8,      // leaf: fence character (0 when indented), language (string), text (string)
  ThematicBreak = 9,  // leaf
  Table = 10,         // column count
  TableHead = 11,
  TableBody = 12,
  TableRow = 13,
  TableHeaderCell = 14,  // align (Align)
  TableCell = 15,        // align (Align)
  // Inlines.
  Text = 20,       // leaf: text (string)
  LineBreak = 21,  // leaf
  Strong = 22,
  Emphasis = 23,
  Strikethrough = 24,
  Underline = 25,
  Code = 26,              // leaf: text (string)
  Link = 27,              // url (string), title (string)
  Image = 28,             // leaf: url (string), title (string), alt text (string)
  LatexMathInline = 29,   // leaf: formula (string)
  LatexMathDisplay = 30,  // leaf: formula (string)
};

inline constexpr uint32_t kKindLimit = 31;

enum class TaskState : uint32_t { None = 0, Unchecked = 1, Checked = 2 };
enum class Align : uint32_t { Default = 0, Left = 1, Center = 2, Right = 3 };

struct KindLayout {
  bool known;
  bool leaf;
  uint8_t fieldWords;  // words after kind, start and end
};

// Indexed by kind number.
inline constexpr std::array<KindLayout, kKindLimit> kLayouts = [] {
  std::array<KindLayout, kKindLimit> t{};
  auto set = [&t](Kind k, bool leaf, uint8_t words) {
    t[static_cast<uint32_t>(k)] = {true, leaf, words};
  };
  set(Kind::Document, false, 0);
  set(Kind::Paragraph, false, 0);
  set(Kind::Heading, false, 1);
  set(Kind::Blockquote, false, 0);
  set(Kind::UnorderedList, false, 2);
  set(Kind::OrderedList, false, 3);
  set(Kind::ListItem, false, 2);
  set(Kind::CodeBlock, true, 5);
  set(Kind::ThematicBreak, true, 0);
  set(Kind::Table, false, 1);
  set(Kind::TableHead, false, 0);
  set(Kind::TableBody, false, 0);
  set(Kind::TableRow, false, 0);
  set(Kind::TableHeaderCell, false, 1);
  set(Kind::TableCell, false, 1);
  set(Kind::Text, true, 2);
  set(Kind::LineBreak, true, 0);
  set(Kind::Strong, false, 0);
  set(Kind::Emphasis, false, 0);
  set(Kind::Strikethrough, false, 0);
  set(Kind::Underline, false, 0);
  set(Kind::Code, true, 2);
  set(Kind::Link, false, 4);
  set(Kind::Image, true, 6);
  set(Kind::LatexMathInline, true, 2);
  set(Kind::LatexMathDisplay, true, 2);
  return t;
}();

inline constexpr uint32_t kHeaderWords = 3;  // kind, start, end

// A string whose offset word has this bit set is not in the string table but a slice of the
// input itself: offset (without the bit) and length in UTF-16 code units of the input. Most text
// is the input's own characters, so the client slices the string it already has instead of
// decoding a copy.
inline constexpr uint32_t kSourceSlice = 0x80000000u;

// What one build call reports to the caller (read by the client from linear memory).
enum class Status : uint32_t {
  Ok = 0,
  InvalidUtf8 = 1,   // the input is not well-formed UTF-8
  TooLarge = 2,      // the input exceeds kMaxInputBytes
  ParserFailed = 3,  // md4c gave up (it only does so when an allocation fails)
};

// A builder option in the flags word (above md4c's own bits): inline math must open with a
// non-space after the "$" and close with a non-space before the "$" that is not followed by a
// digit, so "$5 and $10" stays text. md4c pairs any two dollars; the builder re-parses with the
// opening dollar of each span that breaks the rule escaped, a few times at most, and writes any
// span still breaking it as plain text.
inline constexpr uint32_t kStrictDollarMath = 1u << 31;
inline constexpr int kMaxMathPasses = 4;

// Larger inputs are refused rather than parsed: a message or a previewed file of this size is
// shown as plain text, and the bound keeps every offset and string position far inside 32 bits.
inline constexpr uint32_t kMaxInputBytes = 64u << 20;

}  // namespace nimbrel::markdown
