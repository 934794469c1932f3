// Turns md4c's parse callbacks into the flat tree of encoding.h.
//
// One builder is reused for every parse: its buffers keep their capacity, so a steady stream of
// messages allocates nothing after the first few. Not thread-safe; one builder per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding.h"

namespace nimbrel::markdown {

// md4c option bits the builder accepts (md4c.h's MD_FLAG_* values). Raw HTML is never part of the
// tree: MD_FLAG_NOHTML is always added, whatever the caller asks.
uint32_t AcceptedParserFlags(uint32_t requested);

class TreeBuilder {
 public:
  // Parses `input` (UTF-8) with md4c under `flags` and keeps the tree until the next call.
  // A leading byte-order mark is skipped (offsets still count it).
  Status Build(std::string_view input, uint32_t flags);

  std::span<const uint32_t> Words() const { return words_; }
  std::string_view Strings() const { return strings_; }

  // md4c's callbacks (C linkage trampolines call these).
  int EnterBlock(int type, const void* detail);
  int LeaveBlock(int type, const void* detail);
  int EnterSpan(int type, const void* detail);
  int LeaveSpan(int type, const void* detail);
  int OnText(int type, const char* text, uint32_t size);

 private:
  // A source range in UTF-16 units; empty while start > end.
  struct Range {
    uint32_t start = UINT32_MAX;
    uint32_t end = 0;
    bool Empty() const { return start > end; }
    void Add(uint32_t s, uint32_t e) {
      if (s < start) start = s;
      if (e > end) end = e;
    }
    void Add(const Range& r) {
      if (!r.Empty()) Add(r.start, r.end);
    }
  };

  struct StringRef {
    uint32_t offset = 0;  // kSourceSlice set: a slice of the input
    uint32_t length = 0;
  };

  // Text gathered from several callbacks into one string (a Text node, or a code, math or alt
  // text leaf). While the pieces are the buffer's own bytes back to back it is only a slice of
  // the input; the first piece that is not (a decoded entity, a replaced NUL, a dropped
  // indentation) copies it into the string table and the rest follows there.
  struct Gather {
    bool sliced = true;
    bool empty = true;
    size_t sliceBegin = 0;  // buffer bytes
    size_t sliceEnd = 0;
    size_t tableBytes = 0;  // where it starts in strings_ once copied
    uint32_t tableUtf16 = 0;
  };

  struct OpenNode {
    size_t record;   // index of the node's kind word
    uint16_t event;  // the md4c block type, or kSpanEvent | span type, that opened it
    Range range;
  };
  static constexpr uint16_t kSpanEvent = 0x100;

  // Leaf nodes whose text is gathered from several callbacks into one string.
  enum class Capture : uint8_t { None, CodeBlock, Code, Math, MathDisplay, Image };

  void Reset();
  // Forgets the tree of a previous pass but keeps the input and its inserted escapes.
  void ResetTree();
  int Parse(std::string_view buffer, uint32_t flags);
  // Source offset (in the caller's input) of a byte offset in the buffer md4c parses.
  size_t ToInputOffset(size_t bufferOffset) const;
  // Whether the math span just captured keeps the price rule; records its opening dollar if not.
  bool MathSpanAcceptable();
  // Grows the word buffer by `count` words and returns the first of them.
  uint32_t* Append(size_t count);
  void OpenContainer(Kind kind, uint16_t event, std::initializer_list<uint32_t> fields);
  void CloseContainer();
  // Closes the innermost open node that `event` opened and everything inside it; a leave event
  // without such a node is ignored. md4c is not always balanced: a dollar swallowed by an
  // autolink, for one, still gets its math span's leave event.
  void CloseThrough(uint16_t event, bool spansOnly);
  void WriteLeaf(Kind kind, const Range& range, std::initializer_list<uint32_t> fields);
  void FlushText();
  void StartCapture(Capture capture, std::initializer_list<uint32_t> fields);
  void FinishCapture();

  void BeginGather(Gather& g);
  void GatherSource(Gather& g, size_t bufferOffset, std::string_view piece);
  // A piece that is not the buffer's bytes at that point. A "\n" standing for a line break keeps
  // a slice going when the buffer has its own newline right there.
  void GatherOther(Gather& g, std::string_view piece);
  void GatherEntity(Gather& g, std::string_view entity);
  void Unslice(Gather& g);
  StringRef FinishGather(const Gather& g);
  std::string_view GatherContent(const Gather& g) const;

  // Appends UTF-8 to the string table and returns its position in UTF-16 units.
  StringRef AppendString(std::string_view utf8);
  void AppendCodepoint(uint32_t codepoint);
  void AppendEntity(std::string_view entity);
  StringRef AppendAttribute(const void* attribute);

  // The source range of a text callback, when md4c handed a pointer into the input (it also
  // hands out static strings such as "\n" for breaks); `bufferOffset` is where it starts.
  bool SourceRange(const char* text, uint32_t size, Range& out, size_t& bufferOffset);
  uint32_t Utf16Offset(size_t byteOffset);

  std::vector<uint32_t> words_;
  std::string strings_;
  uint32_t stringsUtf16_ = 0;
  std::vector<OpenNode> open_;

  // Text waiting to become one Text node (md4c splits text at entities, soft breaks and the like).
  bool textPending_ = false;
  Gather text_;
  Range textRange_;

  Capture capture_ = Capture::None;
  int captureSpan_ = -1;           // the span type that began the capture (-1: a code block)
  std::vector<int> captureInner_;  // spans opened inside an image's alt text
  Gather captured_;
  size_t captureBufferBegin_ = SIZE_MAX;  // buffer offsets of the captured source text
  size_t captureBufferEnd_ = 0;
  Range captureRange_;
  std::vector<uint32_t> captureFields_;

  // End of the last source text seen: the position given to nodes without text of their own.
  uint32_t cursor_ = 0;

  // The input of the current build and a cursor for converting byte offsets to UTF-16 offsets.
  const char* input_ = nullptr;
  size_t inputSize_ = 0;
  // What md4c parses: a copy of the input, with backslashes inserted before the opening dollars
  // of math spans that broke the price rule (escapeBefore_, input offsets, sorted).
  const char* buffer_ = nullptr;
  size_t bufferSize_ = 0;
  std::string work_;
  std::vector<size_t> escapeBefore_;
  std::vector<size_t> backslashAt_;  // buffer offsets of the inserted backslashes
  std::vector<size_t> badOpeners_;   // found in the current pass
  bool strictDollars_ = false;
  uint32_t inputUtf16Base_ = 0;  // a skipped byte-order mark
  bool inputAscii_ = true;
  size_t scanByte_ = 0;
  uint32_t scanUtf16_ = 0;
};

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF), which is what a JavaScript TextEncoder produces.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace nimbrel::markdown
