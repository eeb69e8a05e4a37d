// Byte-level reading of a WBXML message held by the decoder: bounded
// primitives that never read past the input and report 0x1007 at its end.
#pragma once

#include <stdint.h>

#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_tokens.h"
#include "tnc_wbxml_try.h"

namespace wbxml {

class Reader {
 public:
  explicit Reader(TncWbxmlDecoder *d) : d_(d) {}

  TncWbxmlDecoder *decoder() const { return d_; }
  uint32_t left() const;
  TncErrorCode readByte(uint8_t *b);
  TncErrorCode peekByte(uint8_t *b) const;
  void putBack() { --d_->position; }
  TncErrorCode readMbUint32(uint32_t *value);
  // Start tag of `token`; *hasContent tells whether content follows.
  TncErrorCode startElement(uint8_t token, bool *hasContent);
  // An empty element that must be the bare token.
  TncErrorCode readFlag(uint8_t token, int32_t *flag);
  TncErrorCode expectEnd();
  // The string or opaque data that `first` (already read) opens, as a new
  // block with a NUL after it.
  TncErrorCode readInline(uint8_t first, uint8_t **bytes, uint32_t *length);
  // Content of a string element up to and including its END.
  TncErrorCode readStringContent(char **value);
  // A whole string element; the value replaces the slot's earlier one.
  TncErrorCode readString(uint8_t token, char **slot);
  // Drops one element of content that is neither string nor opaque data.
  TncErrorCode skipElement();
  // Reads and drops SWITCH_PAGE and its page byte.
  TncErrorCode skipSwitchPage();

  // Nesting bound of the element readers.
  bool enter() { return ++d_->depth <= TNC_WBXML_MAX_DEPTH; }
  void leave() { --d_->depth; }

 private:
  TncWbxmlDecoder *d_;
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
