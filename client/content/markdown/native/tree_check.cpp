/*
 * Validates a flat encoded tree before a decoder trusts it. CheckTree walks the words once. Each
 * record is a kind word, a start and an end, then a kind-specific number of field words, and a
 * separate End word closes the most recent container. A stack of open nodes keeps each parent's
 * kind and range, so every record is checked against its enclosing parent through AllowedChildren
 * and must lie inside that parent's range. String fields are bounded either by the input length or
 * by the string table's UTF-16 length, which Utf16Length computes once up front.
 */
#include "tree_check.h"

#include <vector>

#include "encoding.h"

namespace nimbrel::markdown {

namespace {

// Each kind becomes one bit of a 32-bit mask, so the child sets below are tested with a single
// AND; every kind value used here must therefore be below 32.
constexpr uint32_t Bit(Kind k) { return 1u << static_cast<uint32_t>(k); }

constexpr uint32_t kBlocks = Bit(Kind::Paragraph) | Bit(Kind::Heading) | Bit(Kind::Blockquote) |
                             Bit(Kind::UnorderedList) | Bit(Kind::OrderedList) |
                             Bit(Kind::CodeBlock) | Bit(Kind::ThematicBreak) | Bit(Kind::Table);
constexpr uint32_t kInlines =
    Bit(Kind::Text) | Bit(Kind::LineBreak) | Bit(Kind::Strong) | Bit(Kind::Emphasis) |
    Bit(Kind::Strikethrough) | Bit(Kind::Underline) | Bit(Kind::Code) | Bit(Kind::Link) |
    Bit(Kind::Image) | Bit(Kind::LatexMathInline) | Bit(Kind::LatexMathDisplay);

// Lists admit only list items, and tables admit only a head or a body. List items may mix blocks
// and inlines, and any kind not named falls to the inline set.
uint32_t AllowedChildren(Kind parent) {
  switch (parent) {
    case Kind::Document:
    case Kind::Blockquote:
      return kBlocks;
    case Kind::UnorderedList:
    case Kind::OrderedList:
      return Bit(Kind::ListItem);
    case Kind::ListItem:
      return kBlocks | kInlines;
    case Kind::Table:
      return Bit(Kind::TableHead) | Bit(Kind::TableBody);
    case Kind::TableHead:
    case Kind::TableBody:
      return Bit(Kind::TableRow);
    case Kind::TableRow:
      return Bit(Kind::TableHeaderCell) | Bit(Kind::TableCell);
    default:
      return kInlines;  // paragraph, heading, cells, spans, link
  }
}

// Which field words of a kind are string references (offset, length pairs).
std::vector<uint32_t> StringFields(Kind kind) {
  switch (kind) {
    case Kind::CodeBlock:
      return {1, 3};
    case Kind::Text:
    case Kind::Code:
    case Kind::LatexMathInline:
    case Kind::LatexMathDisplay:
      return {0};
    case Kind::Link:
      return {0, 2};
    case Kind::Image:
      return {0, 2, 4};
    default:
      return {};
  }
}

}  // namespace

// Counts one unit for each byte that is not a continuation byte (10xxxxxx), and two for a
// four-byte lead byte at or above 0xF0, since that code point needs a surrogate pair. For example,
// C3 A9 gives 1 and F0 9F 98 80 gives 2.
uint32_t Utf16Length(std::string_view utf8) {
  uint32_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string CheckTree(std::span<const uint32_t> words, std::string_view strings,
                      uint32_t inputUtf16) {
  const uint32_t stringUnits = Utf16Length(strings);
  struct Open {
    Kind kind;
    uint32_t start;
    uint32_t end;
  };
  std::vector<Open> open;
  bool rooted = false;
  size_t i = 0;
  // Captures i by reference, so the message names the word being examined at the moment of
  // failure.
  auto fail = [&](const char* what) { return std::string(what) + " at word " + std::to_string(i); };
  while (i < words.size()) {
    const uint32_t kindWord = words[i];
    if (kindWord == static_cast<uint32_t>(Kind::End)) {
      if (open.empty()) return fail("End without an open node");
      open.pop_back();
      ++i;
      continue;
    }
    if (kindWord >= kKindLimit || !kLayouts[kindWord].known) return fail("unknown kind");
    const Kind kind = static_cast<Kind>(kindWord);
    const KindLayout layout = kLayouts[kindWord];
    // Checked before any field is read, so the reads through fields below stay inside words.
    if (i + kHeaderWords + layout.fieldWords > words.size()) return fail("record cut short");
    const uint32_t start = words[i + 1];
    const uint32_t end = words[i + 2];
    if (start > end || end > inputUtf16) return fail("range outside the input");
    const uint32_t* fields = &words[i + kHeaderWords];
    for (uint32_t f : StringFields(kind)) {
      const bool slice = (fields[f] & kSourceSlice) != 0;
      const uint32_t offset = fields[f] & ~kSourceSlice;
      const uint32_t limit = slice ? inputUtf16 : stringUnits;
      // Compares the offset against the limit, then the length against the room left, and neither
      // step can overflow. With a limit of 10, offset 8 and length 3 fails because 3 exceeds 10 -
      // 8.
      if (offset > limit || fields[f + 1] > limit - offset) {
        return fail(slice ? "slice outside the input" : "string outside the table");
      }
    }
    if (kind == Kind::Heading && (fields[0] < 1 || fields[0] > 6)) return fail("heading level");
    if ((kind == Kind::TableCell || kind == Kind::TableHeaderCell) && fields[0] > 3) {
      return fail("alignment");
    }
    if (kind == Kind::ListItem && fields[0] > 2) return fail("task state");
    if (open.empty()) {
      if (rooted || kind != Kind::Document) return fail("root is not the one Document");
      rooted = true;
    } else {
      const Open& parent = open.back();
      if ((AllowedChildren(parent.kind) & Bit(kind)) == 0 || kind == Kind::Document) {
        return fail("child not allowed in its parent");
      }
      if (start < parent.start || end > parent.end) return fail("range outside the parent's");
    }
    // Leaf records never get an End word, so only container kinds are pushed to wait for one.
    if (!layout.leaf) open.push_back({kind, start, end});
    i += kHeaderWords + layout.fieldWords;
  }
  if (!rooted) return "no Document";
  if (!open.empty()) return "a node left open";
  return {};
}

}  // namespace nimbrel::markdown
