// Byte-level reading of a WBXML message held by the decoder: bounded
// primitives that never read past the input and report 0x1007 at its end.
#pragma once

#include <stdint.h>

#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_tokens.h"
#include "tnc_wbxml_try.h"

namespace wbxml {

// The first byte of an item of character content.
inline bool isText(uint8_t b) {
  return b == kStrI || b == kStrT || b == kOpaque || b == kEntity;
}

// Character content gathered from one or more items, in a block with a NUL
// after it.
class Text {
 public:
  Text() = default;
  ~Text();
  Text(const Text &) = delete;
  Text &operator=(const Text &) = delete;
  // Adds a copy of n bytes.
  TncErrorCode append(const uint8_t *bytes, uint32_t n);
  bool empty() const { return items_ == 0; }
  bool opaque() const { return opaque_; }
  void markOpaque() { opaque_ = true; }
  uint32_t length() const { return length_; }
  // Hands the block out (NULL when nothing was gathered).
  uint8_t *release();

 private:
  uint8_t *bytes_ = nullptr;
  uint32_t length_ = 0;
  uint32_t items_ = 0;
  bool opaque_ = false;
};

class Reader {
 public:
  // The decoder's input stays as it is while the reader runs.
  explicit Reader(TncWbxmlDecoder *d)
      : d_(d), base_(tncBufferGetData(d->input, 0)), length_(tncBufferGetLength(d->input)) {}

  TncWbxmlDecoder *decoder() const { return d_; }
  uint32_t left() const { return d_->position < length_ ? length_ - d_->position : 0; }
  TncErrorCode readByte(uint8_t *b) {
    if (d_->position >= length_) return TNC_ERROR_WBXML_END_OF_INPUT;
    *b = base_[d_->position++];
    return 0;
  }
  TncErrorCode peekByte(uint8_t *b) const {
    if (d_->position >= length_) return TNC_ERROR_WBXML_END_OF_INPUT;
    *b = base_[d_->position];
    return 0;
  }
  void putBack() { --d_->position; }
  TncErrorCode readMbUint32(uint32_t *value);
  // Start tag of `token`; *hasContent tells whether content follows.
  TncErrorCode startElement(uint8_t token, bool *hasContent);
  // An empty element that must be the bare token.
  TncErrorCode readFlag(uint8_t token, int32_t *flag);
  TncErrorCode expectEnd();
  // The string or opaque data that `first` (already read) opens, where it
  // stands in the input or the string table.
  TncErrorCode readInline(uint8_t first, const uint8_t **bytes, uint32_t *length);
  // One item of character content that `first` (already read) opens: a
  // string, opaque data or an entity (as UTF-8), appended to `text`.
  TncErrorCode readText(uint8_t first, Text *text);
  // Content of a string element up to and including its END: its strings,
  // opaque data and entities joined; NULL when it also holds an element.
  TncErrorCode readStringContent(char **value);
  // A whole string element; the value replaces the slot's earlier one.
  TncErrorCode readString(uint8_t token, char **slot);
  // Content that is one inline string and END, read with its END; false
  // (nothing read) for any other content or when the copy cannot be made.
  bool readPlainString(char **value);
  // Drops one element (its tag is next) with everything inside it.
  TncErrorCode skipElement();
  // Reads and drops the attributes of a tag up to and including their END.
  TncErrorCode skipAttributes();
  // Reads and drops SWITCH_PAGE and its page byte.
  TncErrorCode skipSwitchPage();

  // Nesting bound of the element readers.
  bool enter() { return ++d_->depth <= TNC_WBXML_MAX_DEPTH; }
  void leave() { --d_->depth; }

 private:
  TncWbxmlDecoder *d_;
  const uint8_t *base_;
  uint32_t length_;
};

// Holds one level of element nesting for as long as a reader runs.
class Nesting {
 public:
  explicit Nesting(Reader &r) : r_(r), ok_(r.enter()) {}
  ~Nesting() { r_.leave(); }
  bool ok() const { return ok_; }

 private:
  Reader &r_;
  bool ok_;
};

}  // namespace wbxml
