/*
 * Turns md4c's callback stream into the flat word encoding and its string table. Build checks size
 * and UTF-8, drops a byte-order mark, then parses a zero-padded copy of the input; when strict
 * dollar math rejects spans, it inserts backslashes before their openers and parses again. The C
 * trampolines route md4c's callbacks to EnterBlock, LeaveBlock, EnterSpan, LeaveSpan and OnText,
 * which share the open_ stack, the pending Text run and the current capture. Containers are
 * written with blank ranges and filled in when they close; runs of text, code, math and image alt
 * text are gathered either as a slice of the source or into the table. Copy offsets map back to
 * input offsets (ToInputOffset) and then to UTF-16 (Utf16Offset); ResetTree clears this state
 * before each pass.
 */
#include "tree_builder.h"

#include <md4c.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <entity.h>
}

namespace nimbrel::markdown {

namespace {

// Only these md4c options pass through; AcceptedParserFlags drops every other bit the caller sets,
// including kStrictDollarMath.
constexpr uint32_t kAcceptedFlags = MD_FLAG_COLLAPSEWHITESPACE | MD_FLAG_PERMISSIVEATXHEADERS |
                                    MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOINDENTEDCODEBLOCKS |
                                    MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS |
                                    MD_FLAG_LATEXMATHSPANS | MD_FLAG_UNDERLINE;

// U+FFFD stands in for NUL and for code points that UTF-8 cannot encode.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Zero bytes after the text md4c parses (see Build).
constexpr size_t kReadPadding = 16;

uint32_t Word(Kind kind) { return static_cast<uint32_t>(kind); }
uint32_t Word(Align align) { return static_cast<uint32_t>(align); }
uint32_t Word(TaskState state) { return static_cast<uint32_t>(state); }

// UTF-16 code units of one UTF-8 byte: a lead byte starts one unit (two for a 4-byte sequence),
// continuation bytes add nothing. Valid only for well-formed UTF-8.
uint32_t Utf16Units(unsigned char byte) {
  // For example, é (C3 A9) counts 1 + 0, and a four-byte emoji counts 2 + 0 + 0 + 0, which matches
  // its surrogate pair.
  if ((byte & 0xC0) == 0x80) return 0;
  return byte >= 0xF0 ? 2 : 1;
}

// The same for a run of bytes, eight at a time: every byte counts one unit, minus continuation
// bytes (10xxxxxx), plus one for each lead byte of a 4-byte sequence (11110xxx).
uint32_t Utf16Units(const unsigned char* p, size_t n) {
  // kHigh selects bit 7 of each byte. The byte order of the load does not matter, because only
  // counts are taken.
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint32_t units = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, sizeof x);
    if ((x & kHigh) == 0) {
      units += 8;
      continue;
    }
    // Shifting left by k moves each byte's bit 7-k into bit 7, and bits that cross into the next
    // byte land below bit 7, where kHigh masks them. So continuation keeps bytes 10xxxxxx and
    // fourByteLead keeps bytes 11110xxx. A chunk of six ASCII bytes plus é counts 8 - 1 = 7 units.
    const uint64_t continuation = x & ~(x << 1) & kHigh;
    const uint64_t fourByteLead = x & (x << 1) & (x << 2) & (x << 3) & ~(x << 4) & kHigh;
    units += 8 - static_cast<uint32_t>(__builtin_popcountll(continuation)) +
             static_cast<uint32_t>(__builtin_popcountll(fourByteLead));
  }
  // The tail of fewer than eight bytes uses the per-byte rule.
  for (; i < n; ++i) units += Utf16Units(p[i]);
  return units;
}

// MD_ALIGN_DEFAULT, and any value not listed, becomes Align::Default.
Align AlignOf(MD_ALIGN align) {
  switch (align) {
    case MD_ALIGN_LEFT:
      return Align::Left;
    case MD_ALIGN_CENTER:
      return Align::Center;
    case MD_ALIGN_RIGHT:
      return Align::Right;
    default:
      return Align::Default;
  }
}

// Any character outside 0-9 and a-f is taken as A-F.
uint32_t HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return static_cast<uint32_t>(ch - '0');
  if (ch >= 'a' && ch <= 'f') return static_cast<uint32_t>(ch - 'a' + 10);
  return static_cast<uint32_t>(ch - 'A' + 10);
}

// md4c calls these plain functions with the user pointer that Parse passes, which is the builder.
// They return the member handler's result, and md4c stops parsing on a nonzero one.
extern "C" int EnterBlockTrampoline(MD_BLOCKTYPE type, void* detail, void* user) {
  return static_cast<TreeBuilder*>(user)->EnterBlock(type, detail);
}
extern "C" int LeaveBlockTrampoline(MD_BLOCKTYPE type, void* detail, void* user) {
  return static_cast<TreeBuilder*>(user)->LeaveBlock(type, detail);
}
extern "C" int EnterSpanTrampoline(MD_SPANTYPE type, void* detail, void* user) {
  return static_cast<TreeBuilder*>(user)->EnterSpan(type, detail);
}
extern "C" int LeaveSpanTrampoline(MD_SPANTYPE type, void* detail, void* user) {
  return static_cast<TreeBuilder*>(user)->LeaveSpan(type, detail);
}
extern "C" int TextTrampoline(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user) {
  return static_cast<TreeBuilder*>(user)->OnText(type, text, size);
}

}  // namespace

// MD_FLAG_NOHTML is always added. The static_assert keeps the builder's own option bit from
// reaching md4c through kAcceptedFlags.
uint32_t AcceptedParserFlags(uint32_t requested) {
  static_assert((kAcceptedFlags & kStrictDollarMath) == 0);
  return (requested & kAcceptedFlags) | MD_FLAG_NOHTML;
}

// Rejects stray continuation bytes, truncated sequences, surrogates, code points above U+10FFFF
// and overlong forms: C0 80 decodes to 0, which is below its 0x80 minimum.
bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // ASCII runs are the common case: skip them eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t chunk;
      std::memcpy(&chunk, p + i, sizeof chunk);
      if (chunk & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t min;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input is malformed.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// Clears only per-pass state. escapeBefore_ and inputUtf16Base_ survive, because Build carries
// them from one pass to the next, and cursor_ restarts after a stripped byte-order mark.
void TreeBuilder::ResetTree() {
  words_.clear();
  strings_.clear();
  stringsUtf16_ = 0;
  open_.clear();
  textPending_ = false;
  textRange_ = {};
  capture_ = Capture::None;
  captureSpan_ = -1;
  captureInner_.clear();
  captureFields_.clear();
  cursor_ = inputUtf16Base_;
  scanByte_ = 0;
  scanUtf16_ = 0;
  badOpeners_.clear();
}

// A full reset, done for each new Build and after a failure: the escapes of earlier passes and the
// input pointers go too, so words_ and strings_ are left empty.
void TreeBuilder::Reset() {
  inputUtf16Base_ = 0;
  ResetTree();
  escapeBefore_.clear();
  backslashAt_.clear();
  input_ = buffer_ = nullptr;
  inputSize_ = bufferSize_ = 0;
}

Status TreeBuilder::Build(std::string_view input, uint32_t flags) {
  Reset();
  // The size check comes before the UTF-8 scan, so an oversized input is never scanned.
  if (input.size() > kMaxInputBytes) return Status::TooLarge;
  if (!IsWellFormedUtf8(input)) return Status::InvalidUtf8;

  // The mark is one UTF-16 unit of the JavaScript string the client holds, so every offset the
  // tree reports is shifted by one.
  if (input.size() >= 3 && input.substr(0, 3) == "\xEF\xBB\xBF") {
    input.remove_prefix(3);
    inputUtf16Base_ = 1;
  }
  input_ = input.data();
  inputSize_ = input.size();
  // For an all-ASCII input, Utf16Offset can use byte offsets directly.
  inputAscii_ = true;
  for (unsigned char c : input) {
    if (c >= 0x80) {
      inputAscii_ = false;
      break;
    }
  }
  // Strict math only applies when md4c recognises dollar spans at all.
  strictDollars_ = (flags & kStrictDollarMath) != 0 && (flags & MD_FLAG_LATEXMATHSPANS) != 0;

  Status status = Status::Ok;
  for (int pass = 1;; ++pass) {
    // md4c 0.4.8 can read a byte past the end of its input (text ending in "](", found by the
    // fuzz target), so it always parses a copy followed by zero bytes: the stray read stays
    // inside the copy and sees the same value every time.
    work_.clear();
    // Each pass rebuilds the copy with a backslash before every offset in escapeBefore_, and
    // backslashAt_ records where those backslashes landed in the copy. For example, escapeBefore_
    // = {4, 10} puts backslashes at copy offsets 4 and 11.
    backslashAt_.clear();
    size_t from = 0;
    for (size_t at : escapeBefore_) {
      work_.append(input.substr(from, at - from));
      backslashAt_.push_back(work_.size());
      work_.push_back('\\');
      from = at;
    }
    work_.append(input.substr(from));
    const size_t size = work_.size();
    work_.append(kReadPadding, '\0');
    // md4c sees only the first size bytes; the padding lies outside this view.
    const std::string_view buffer(work_.data(), size);
    ResetTree();
    const int rc = Parse(buffer, flags);
    // Whatever md4c left open is closed, so the tree stays well formed.
    FlushText();
    if (capture_ != Capture::None) FinishCapture();
    while (!open_.empty()) CloseContainer();
    // A parse that wrote no words, not even the Document node, counts as a failure.
    if (rc != 0 || words_.empty()) {
      status = Status::ParserFailed;
      break;
    }
    // Another pass runs only if this one rejected a math span, up to kMaxMathPasses in all. The
    // new openers are merged, sorted and deduplicated, and the loop ends once a pass finds no
    // opener that is not already escaped.
    if (badOpeners_.empty() || pass >= kMaxMathPasses) break;
    const size_t previous = escapeBefore_.size();
    escapeBefore_.insert(escapeBefore_.end(), badOpeners_.begin(), badOpeners_.end());
    std::sort(escapeBefore_.begin(), escapeBefore_.end());
    escapeBefore_.erase(std::unique(escapeBefore_.begin(), escapeBefore_.end()),
                        escapeBefore_.end());
    if (escapeBefore_.size() == previous) break;  // nothing new to escape
  }
  input_ = buffer_ = nullptr;
  // On failure, no part of the tree is left.
  if (status != Status::Ok) Reset();
  return status;
}

// buffer_ and bufferSize_ let SourceRange tell whether a text pointer lies inside the parsed copy.
int TreeBuilder::Parse(std::string_view buffer, uint32_t flags) {
  buffer_ = buffer.data();
  bufferSize_ = buffer.size();
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = AcceptedParserFlags(flags);
  parser.enter_block = EnterBlockTrampoline;
  parser.leave_block = LeaveBlockTrampoline;
  parser.enter_span = EnterSpanTrampoline;
  parser.leave_span = LeaveSpanTrampoline;
  parser.text = TextTrampoline;
  return md_parse(buffer.data(), static_cast<MD_SIZE>(buffer.size()), &parser, this);
}

// lower_bound counts the inserted backslashes strictly before bufferOffset. With backslashAt_ =
// {4, 11}, copy offset 12 maps to input offset 10, and offset 5 maps to 4, as does the backslash
// at 4 itself.
size_t TreeBuilder::ToInputOffset(size_t bufferOffset) const {
  if (backslashAt_.empty()) return bufferOffset;
  const auto before = std::lower_bound(backslashAt_.begin(), backslashAt_.end(), bufferOffset);
  return bufferOffset - static_cast<size_t>(before - backslashAt_.begin());
}

// (scanByte_, scanUtf16_) is the last position converted. A later offset counts only the bytes in
// between; an offset back to at least half of scanByte_ subtracts the bytes in between; anything
// earlier is recounted from the start, whichever of the two spans is shorter.
uint32_t TreeBuilder::Utf16Offset(size_t byteOffset) {
  if (inputAscii_) return inputUtf16Base_ + static_cast<uint32_t>(byteOffset);
  // md4c reports text in document order, so the scan mostly moves forward by a little.
  const auto* p = reinterpret_cast<const unsigned char*>(input_);
  if (byteOffset >= scanByte_) {
    scanUtf16_ += Utf16Units(p + scanByte_, byteOffset - scanByte_);
  } else if (byteOffset >= scanByte_ / 2) {
    scanUtf16_ -= Utf16Units(p + byteOffset, scanByte_ - byteOffset);
  } else {
    scanUtf16_ = Utf16Units(p, byteOffset);
  }
  scanByte_ = byteOffset;
  return inputUtf16Base_ + scanUtf16_;
}

// Returns false when text does not point into the parsed copy; such a piece gets no range. The
// checks are ordered so that no subtraction can underflow. While a capture is open, this also
// widens the capture's byte span, which MathSpanAcceptable uses to find the dollars.
bool TreeBuilder::SourceRange(const char* text, uint32_t size, Range& out, size_t& bufferOffset) {
  const auto begin = reinterpret_cast<uintptr_t>(buffer_);
  const auto at = reinterpret_cast<uintptr_t>(text);
  if (buffer_ == nullptr || at < begin || at - begin > bufferSize_ ||
      bufferSize_ - (at - begin) < size)
    return false;
  const size_t offset = at - begin;
  bufferOffset = offset;
  if (capture_ != Capture::None) {
    if (captureBufferBegin_ == SIZE_MAX) captureBufferBegin_ = offset;
    captureBufferEnd_ = offset + size;
  }
  out = {};
  // Both ends map from copy offset to input offset and then to UTF-16.
  out.Add(Utf16Offset(ToInputOffset(offset)), Utf16Offset(ToInputOffset(offset + size)));
  return true;
}

// StringRef offsets and lengths are running UTF-16 unit counts in the table, not byte offsets.
TreeBuilder::StringRef TreeBuilder::AppendString(std::string_view utf8) {
  const uint32_t units =
      Utf16Units(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  const StringRef ref{stringsUtf16_, units};
  strings_.append(utf8);
  stringsUtf16_ += units;
  return ref;
}

void TreeBuilder::AppendCodepoint(uint32_t cp) {
  // Keeps the table well-formed UTF-8: &#0; and &#xD800; both become U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  char buf[4];
  size_t n;
  // Standard UTF-8 encoding; U+00E9 gives C3 A9.
  if (cp <= 0x7F) {
    buf[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp <= 0x7FF) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp <= 0xFFFF) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  AppendString(std::string_view(buf, n));
}

// md4c reports "&name;", "&#123;" and "&#x1F600;" verbatim; the tree holds the characters.
// An unknown name stays as written, as a browser would show it.
void TreeBuilder::AppendEntity(std::string_view e) {
  // The digits run from after "#" or "#x" to before the ";". "&#x41;" reads 4 and 1, giving 0x41,
  // and appends "A".
  if (e.size() > 3 && e[1] == '#') {
    uint32_t cp = 0;
    if (e[2] == 'x' || e[2] == 'X') {
      for (size_t i = 3; i + 1 < e.size(); ++i) cp = 16 * cp + HexValue(e[i]);
    } else {
      for (size_t i = 2; i + 1 < e.size(); ++i) cp = 10 * cp + static_cast<uint32_t>(e[i] - '0');
    }
    AppendCodepoint(cp);  // md4c accepts at most 7 digits, so this cannot overflow
    return;
  }
  // Some named entities stand for two code points; a zero second code point means there is only
  // one.
  if (const struct entity* known = entity_lookup(e.data(), e.size())) {
    AppendCodepoint(known->codepoints[0]);
    if (known->codepoints[1] != 0) AppendCodepoint(known->codepoints[1]);
    return;
  }
  AppendString(e);
}

// md4c splits an attribute into typed pieces at substr_offsets, and the list ends at the entry
// equal to size. The result covers every unit appended here; a null attribute text gives an empty
// string at the table's current end.
TreeBuilder::StringRef TreeBuilder::AppendAttribute(const void* attribute) {
  const auto* attr = static_cast<const MD_ATTRIBUTE*>(attribute);
  const StringRef ref{stringsUtf16_, 0};
  if (attr->text == nullptr) return ref;
  for (int i = 0; attr->substr_offsets[i] < attr->size; ++i) {
    const MD_OFFSET off = attr->substr_offsets[i];
    const std::string_view piece(attr->text + off, attr->substr_offsets[i + 1] - off);
    switch (attr->substr_types[i]) {
      case MD_TEXT_NULLCHAR:
        AppendCodepoint(kReplacementCharacter);
        break;
      case MD_TEXT_ENTITY:
        AppendEntity(piece);
        break;
      default:
        AppendString(piece);
        break;
    }
  }
  return {ref.offset, stringsUtf16_ - ref.offset};
}

// Records where the table ends, so a gather that writes into the table knows where its content
// starts.
void TreeBuilder::BeginGather(Gather& g) {
  g = {};
  g.tableBytes = strings_.size();
  g.tableUtf16 = stringsUtf16_;
}

// Leaves slice mode for good: the bytes sliced so far are copied from the buffer into the table,
// and later pieces go only to the table.
void TreeBuilder::Unslice(Gather& g) {
  if (!g.sliced) return;
  g.sliced = false;
  if (!g.empty) AppendString(std::string_view(buffer_ + g.sliceBegin, g.sliceEnd - g.sliceBegin));
}

// Source pieces extend the slice while each one starts where the last ended. The first gap, such
// as a piece at 20 after a slice ending at 18, copies the slice into the table.
void TreeBuilder::GatherSource(Gather& g, size_t bufferOffset, std::string_view piece) {
  if (g.sliced) {
    if (g.empty) {
      g.empty = false;
      g.sliceBegin = bufferOffset;
      g.sliceEnd = bufferOffset + piece.size();
      return;
    }
    if (bufferOffset == g.sliceEnd) {
      g.sliceEnd += piece.size();
      return;
    }
    Unslice(g);
  }
  g.empty = false;
  AppendString(piece);
}

// A newline that is not source text still extends a slice when the buffer has a newline right at
// the slice's end, so soft breaks keep a paragraph's text a single slice.
void TreeBuilder::GatherOther(Gather& g, std::string_view piece) {
  if (g.sliced && !g.empty && piece == "\n" && g.sliceEnd < bufferSize_ &&
      buffer_[g.sliceEnd] == '\n') {
    ++g.sliceEnd;  // a line break that is the buffer's own newline
    return;
  }
  Unslice(g);
  g.empty = false;
  AppendString(piece);
}

// The tree holds the decoded character, not the source spelling, so an entity always ends slicing.
void TreeBuilder::GatherEntity(Gather& g, std::string_view entity) {
  Unslice(g);
  g.empty = false;
  AppendEntity(entity);
}

// A slice gives its input UTF-16 start with kSourceSlice set, plus its length; an empty slice
// gives a zero ref. Otherwise the result covers the units appended since BeginGather.
TreeBuilder::StringRef TreeBuilder::FinishGather(const Gather& g) {
  if (!g.sliced) return {g.tableUtf16, stringsUtf16_ - g.tableUtf16};
  if (g.empty) return {};
  const uint32_t start = Utf16Offset(ToInputOffset(g.sliceBegin));
  const uint32_t end = Utf16Offset(ToInputOffset(g.sliceEnd));
  return {kSourceSlice | start, end - start};
}

// The result is a view into the buffer or into the table's tail, so it goes stale once the table
// grows; FinishCapture copies it before appending.
std::string_view TreeBuilder::GatherContent(const Gather& g) const {
  if (g.sliced) return std::string_view(buffer_ + g.sliceBegin, g.sliceEnd - g.sliceBegin);
  return std::string_view(strings_).substr(g.tableBytes);
}

// The returned pointer is valid only until words_ grows again.
uint32_t* TreeBuilder::Append(size_t count) {
  const size_t at = words_.size();
  words_.resize(at + count);
  return words_.data() + at;
}

// Records the index of the node's kind word and the md4c event that must close it.
void TreeBuilder::OpenContainer(Kind kind, uint16_t event, std::initializer_list<uint32_t> fields) {
  open_.push_back({words_.size(), event, {}});
  uint32_t* w = Append(kHeaderWords + fields.size());
  w[0] = Word(kind);
  // w[1] and w[2], start and end, are known when the node closes.
  std::copy(fields.begin(), fields.end(), w + kHeaderWords);
}

// A node that saw no source text gets an empty range at cursor_, the end of the last source text,
// and the parent's range then takes in the child's.
void TreeBuilder::CloseContainer() {
  OpenNode node = open_.back();
  open_.pop_back();
  if (node.range.Empty()) node.range.Add(cursor_, cursor_);
  words_[node.record + 1] = node.range.start;
  words_[node.record + 2] = node.range.end;
  words_.push_back(Word(Kind::End));
  if (!open_.empty()) open_.back().range.Add(node.range);
}

// Closes the innermost node opened by event, together with everything above it on the stack. For a
// span end, the search stops at the first entry whose event is below kSpanEvent, and if nothing
// matches, nothing closes.
void TreeBuilder::CloseThrough(uint16_t event, bool spansOnly) {
  for (size_t i = open_.size(); i-- > 0;) {
    if (open_[i].event == event) {
      FlushText();
      while (open_.size() > i) CloseContainer();
      return;
    }
    if (spansOnly && open_[i].event < kSpanEvent) return;
  }
}

// A leaf's range is written at once, and an empty range sits at cursor_.
void TreeBuilder::WriteLeaf(Kind kind, const Range& range, std::initializer_list<uint32_t> fields) {
  Range r = range;
  if (r.Empty()) r.Add(cursor_, cursor_);
  uint32_t* w = Append(kHeaderWords + fields.size());
  w[0] = Word(kind);
  w[1] = r.start;
  w[2] = r.end;
  std::copy(fields.begin(), fields.end(), w + kHeaderWords);
  // The parent covers the positions of its textless children too, so ranges always nest.
  if (!open_.empty()) open_.back().range.Add(r);
}

// Consecutive text callbacks merge into one Text leaf, written when a block, span or line break
// comes or when the container closes.
void TreeBuilder::FlushText() {
  if (!textPending_) return;
  textPending_ = false;
  const StringRef value = FinishGather(text_);
  WriteLeaf(Kind::Text, textRange_, {value.offset, value.length});
  textRange_ = {};
}

// Gathers a code block, code span, math span or image into a single leaf; fields are that leaf's
// words before the content string. SIZE_MAX marks that no source text has been seen yet.
void TreeBuilder::StartCapture(Capture capture, std::initializer_list<uint32_t> fields) {
  capture_ = capture;
  captureInner_.clear();
  captureFields_.assign(fields);
  BeginGather(captured_);
  captureBufferBegin_ = SIZE_MAX;
  captureBufferEnd_ = 0;
  captureRange_ = {};
}

// The opener is the byte before the first captured text and the closer the byte after the last;
// the span counts as located only when both are "$". In "$5 and $10", the content "5 and " ends in
// a space and "1" follows the closer, so the opener's input offset goes to badOpeners_ for the
// next pass to escape.
bool TreeBuilder::MathSpanAcceptable() {
  const std::string_view content = GatherContent(captured_);
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  bool acceptable = !content.empty() && !space(content.front()) && !space(content.back());
  const size_t opener = captureBufferBegin_ - 1;
  const size_t closer = captureBufferEnd_;
  const bool located = captureBufferBegin_ != SIZE_MAX && captureBufferBegin_ > 0 &&
                       closer < bufferSize_ && buffer_[opener] == '$' && buffer_[closer] == '$';
  if (located && closer + 1 < bufferSize_ && buffer_[closer + 1] >= '0' &&
      buffer_[closer + 1] <= '9')
    acceptable = false;
  if (!acceptable && located) badOpeners_.push_back(ToInputOffset(opener));
  return acceptable;
}

void TreeBuilder::FinishCapture() {
  const auto& f = captureFields_;
  // A math span stays math unless strict dollars are on and the rule rejects it.
  const bool keep = capture_ != Capture::Math || !strictDollars_ || MathSpanAcceptable();
  const StringRef value = FinishGather(captured_);
  const uint32_t offset = value.offset;
  const uint32_t length = value.length;
  switch (capture_) {
    // f holds the fence character and language for a code block, or the url and title for an
    // image.
    case Capture::CodeBlock:
      WriteLeaf(Kind::CodeBlock, captureRange_, {f[0], f[1], f[2], offset, length});
      break;
    case Capture::Code:
      WriteLeaf(Kind::Code, captureRange_, {offset, length});
      break;
    case Capture::Math:
      if (!keep) {
        // Written as the text it came from; a later pass may parse it properly.
        const std::string content(GatherContent(captured_));
        // The rejected span's text is rebuilt in the table, with both dollars restored around its
        // content.
        const uint32_t start = stringsUtf16_;
        AppendString("$");
        AppendString(content);
        AppendString("$");
        WriteLeaf(Kind::Text, captureRange_, {start, stringsUtf16_ - start});
        break;
      }
      WriteLeaf(Kind::LatexMathInline, captureRange_, {offset, length});
      break;
    case Capture::MathDisplay:
      WriteLeaf(Kind::LatexMathDisplay, captureRange_, {offset, length});
      break;
    case Capture::Image:
      WriteLeaf(Kind::Image, captureRange_, {f[0], f[1], f[2], f[3], offset, length});
      break;
    case Capture::None:
      break;
  }
  capture_ = Capture::None;
  captureSpan_ = -1;
  captureInner_.clear();
}

// Pending text and any open capture are finished first, so a block never opens inside a Text run
// or a capture.
int TreeBuilder::EnterBlock(int type, const void* detail) {
  FlushText();
  if (capture_ != Capture::None) FinishCapture();  // an inline span md4c never left
  const auto ev = static_cast<uint16_t>(type);
  switch (static_cast<MD_BLOCKTYPE>(type)) {
    case MD_BLOCK_DOC:
      OpenContainer(Kind::Document, ev, {});
      break;
    case MD_BLOCK_QUOTE:
      OpenContainer(Kind::Blockquote, ev, {});
      break;
    case MD_BLOCK_UL: {
      const auto* d = static_cast<const MD_BLOCK_UL_DETAIL*>(detail);
      OpenContainer(
          Kind::UnorderedList, ev,
          {d->is_tight ? 1u : 0u, static_cast<uint32_t>(static_cast<unsigned char>(d->mark))});
      break;
    }
    case MD_BLOCK_OL: {
      const auto* d = static_cast<const MD_BLOCK_OL_DETAIL*>(detail);
      OpenContainer(Kind::OrderedList, ev,
                    {d->is_tight ? 1u : 0u, d->start,
                     static_cast<uint32_t>(static_cast<unsigned char>(d->mark_delimiter))});
      break;
    }
    case MD_BLOCK_LI: {
      const auto* d = static_cast<const MD_BLOCK_LI_DETAIL*>(detail);
      TaskState state = TaskState::None;
      uint32_t markOffset = 0;
      if (d->is_task) {
        state = (d->task_mark == 'x' || d->task_mark == 'X') ? TaskState::Checked
                                                             : TaskState::Unchecked;
        // The offset is mapped only when it lies inside the copy; otherwise 0 is written, as for
        // an item without a task.
        if (d->task_mark_offset < bufferSize_) {
          markOffset = Utf16Offset(ToInputOffset(d->task_mark_offset));
        }
      }
      OpenContainer(Kind::ListItem, ev, {Word(state), markOffset});
      break;
    }
    case MD_BLOCK_HR:
      // A thematic break has no children, so it is a leaf; LeaveBlock skips it.
      WriteLeaf(Kind::ThematicBreak, {}, {});
      break;
    case MD_BLOCK_H: {
      const auto* d = static_cast<const MD_BLOCK_H_DETAIL*>(detail);
      OpenContainer(Kind::Heading, ev, {d->level});
      break;
    }
    case MD_BLOCK_CODE: {
      const auto* d = static_cast<const MD_BLOCK_CODE_DETAIL*>(detail);
      // Fenced blocks carry a language (the info string's first word); indented ones do not.
      const StringRef lang = d->fence_char != 0 ? AppendAttribute(&d->lang) : StringRef{};
      StartCapture(Capture::CodeBlock,
                   {static_cast<uint32_t>(static_cast<unsigned char>(d->fence_char)), lang.offset,
                    lang.length});
      break;
    }
    // Raw HTML is switched off, so md4c never opens an HTML block; were it to, its text is kept
    // as a plain paragraph rather than dropped.
    case MD_BLOCK_HTML:
      OpenContainer(Kind::Paragraph, ev, {});
      break;
    case MD_BLOCK_P:
      OpenContainer(Kind::Paragraph, ev, {});
      break;
    case MD_BLOCK_TABLE: {
      const auto* d = static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail);
      OpenContainer(Kind::Table, ev, {d->col_count});
      break;
    }
    case MD_BLOCK_THEAD:
      OpenContainer(Kind::TableHead, ev, {});
      break;
    case MD_BLOCK_TBODY:
      OpenContainer(Kind::TableBody, ev, {});
      break;
    case MD_BLOCK_TR:
      OpenContainer(Kind::TableRow, ev, {});
      break;
    case MD_BLOCK_TH:
      OpenContainer(Kind::TableHeaderCell, ev,
                    {Word(AlignOf(static_cast<const MD_BLOCK_TD_DETAIL*>(detail)->align))});
      break;
    case MD_BLOCK_TD:
      OpenContainer(Kind::TableCell, ev,
                    {Word(AlignOf(static_cast<const MD_BLOCK_TD_DETAIL*>(detail)->align))});
      break;
  }
  return 0;
}

// A code block only ends its capture. Other blocks flush their text and close through the matching
// node, along with any spans md4c left open inside them.
int TreeBuilder::LeaveBlock(int type, const void*) {
  switch (static_cast<MD_BLOCKTYPE>(type)) {
    case MD_BLOCK_HR:
      break;  // written as a leaf on entry
    case MD_BLOCK_CODE:
      if (capture_ == Capture::CodeBlock) FinishCapture();
      break;
    default:
      FlushText();
      if (capture_ != Capture::None) FinishCapture();
      CloseThrough(static_cast<uint16_t>(type), false);
      break;
  }
  return 0;
}

// Nested spans are counted in captureInner_ so that LeaveSpan can tell their ends apart from the
// end of the capture's own span.
int TreeBuilder::EnterSpan(int type, const void* detail) {
  if (capture_ != Capture::None) {
    // Spans inside an image's description only contribute their text to the alt text.
    captureInner_.push_back(type);
    return 0;
  }
  FlushText();
  // Span events carry kSpanEvent, so a span never matches a block with the same number in
  // CloseThrough.
  const auto ev = static_cast<uint16_t>(kSpanEvent | type);
  switch (static_cast<MD_SPANTYPE>(type)) {
    case MD_SPAN_EM:
      OpenContainer(Kind::Emphasis, ev, {});
      break;
    case MD_SPAN_STRONG:
      OpenContainer(Kind::Strong, ev, {});
      break;
    case MD_SPAN_DEL:
      OpenContainer(Kind::Strikethrough, ev, {});
      break;
    case MD_SPAN_U:
      OpenContainer(Kind::Underline, ev, {});
      break;
    case MD_SPAN_A: {
      const auto* d = static_cast<const MD_SPAN_A_DETAIL*>(detail);
      // The attributes enter the table before the container opens, so the link's children's text
      // follows them.
      const StringRef url = AppendAttribute(&d->href);
      const StringRef title = AppendAttribute(&d->title);
      OpenContainer(Kind::Link, ev, {url.offset, url.length, title.offset, title.length});
      break;
    }
    case MD_SPAN_IMG: {
      const auto* d = static_cast<const MD_SPAN_IMG_DETAIL*>(detail);
      const StringRef url = AppendAttribute(&d->src);
      const StringRef title = AppendAttribute(&d->title);
      StartCapture(Capture::Image, {url.offset, url.length, title.offset, title.length});
      captureSpan_ = type;
      break;
    }
    case MD_SPAN_CODE:
      StartCapture(Capture::Code, {});
      captureSpan_ = type;
      break;
    case MD_SPAN_LATEXMATH:
      StartCapture(Capture::Math, {});
      captureSpan_ = type;
      break;
    case MD_SPAN_LATEXMATH_DISPLAY:
      StartCapture(Capture::MathDisplay, {});
      captureSpan_ = type;
      break;
    // Wiki links are never switched on (the flag is not accepted); were one reported, it is a
    // link to its target.
    case MD_SPAN_WIKILINK: {
      const auto* d = static_cast<const MD_SPAN_WIKILINK_DETAIL*>(detail);
      const StringRef target = AppendAttribute(&d->target);
      // The title is an empty string at the table's current end.
      OpenContainer(Kind::Link, ev, {target.offset, target.length, stringsUtf16_, 0});
      break;
    }
  }
  return 0;
}

int TreeBuilder::LeaveSpan(int type, const void*) {
  if (capture_ != Capture::None) {
    // A leave for the innermost nested span only pops it; the capture finishes only at the end of
    // its own span type.
    if (!captureInner_.empty() && captureInner_.back() == type) {
      captureInner_.pop_back();
    } else if (type == captureSpan_) {
      FinishCapture();
    }
    return 0;
  }
  CloseThrough(static_cast<uint16_t>(kSpanEvent | type), true);
  return 0;
}

// Source text moves cursor_ to its end, and the piece goes to the open capture or to the pending
// Text run.
int TreeBuilder::OnText(int type, const char* text, uint32_t size) {
  Range range;
  size_t at = 0;
  const bool inSource = SourceRange(text, size, range, at);
  if (inSource) cursor_ = range.end;
  const std::string_view piece(text, size);
  const auto kind = static_cast<MD_TEXTTYPE>(type);

  Gather* g;
  if (capture_ != Capture::None) {
    if (inSource) captureRange_.Add(range);
    g = &captured_;
  } else {
    // Outside a capture, a hard break ends the current Text run and becomes its own LineBreak
    // leaf.
    if (kind == MD_TEXT_BR) {
      FlushText();
      WriteLeaf(Kind::LineBreak, {}, {});
      return 0;
    }
    if (!textPending_) {
      textPending_ = true;
      BeginGather(text_);
      textRange_ = {};
    }
    if (inSource) textRange_.Add(range);
    g = &text_;
  }
  switch (kind) {
    // NUL becomes U+FFFD in the table, which ends any slice.
    case MD_TEXT_NULLCHAR:
      Unslice(*g);
      g->empty = false;
      AppendCodepoint(kReplacementCharacter);
      break;
    case MD_TEXT_ENTITY:
      GatherEntity(*g, piece);
      break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
      // Alt text is one line; elsewhere a break is a newline.
      GatherOther(*g, capture_ == Capture::Image ? " " : "\n");
      break;
    default:  // normal text, code and math (and, were it ever sent, raw HTML as text)
      if (inSource) {
        GatherSource(*g, at, piece);
      } else {
        GatherOther(*g, piece);
      }
      break;
  }
  return 0;
}

}  // namespace nimbrel::markdown
