// Byte-level reading of a WBXML message: bounded reads of tags, strings and lengths.
#include "tnc_wbxml_decoder_reader.h"

#include <string.h>

#include "tnc_mem.h"

namespace wbxml {

namespace {
// A character code (at most 0x10FFFF) as UTF-8; returns the byte count.
uint32_t toUtf8(uint32_t code, uint8_t *out) {
  // Each range takes the shortest UTF-8 form that holds the code, so the order of the tests
  // matters. The caller's buffer needs four bytes, the longest result.
  if (code < 0x80) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  // Shifts bind tighter than the bit operators here, so 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 |
  // 0x29 = 0xA9.
  if (code < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | code >> 6);
    out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  // Three bytes carry 4 + 6 + 6 bits: 0x20AC becomes E2 82 AC.
  if (code < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | code >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | code >> 18);
  out[1] = static_cast<uint8_t>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 4;
}
}  // namespace

// Gathers seven bits a byte, high bits first, until a byte without the 0x80 flag: 81 00 gives 1 <<
// 7 | 0 = 128. On failure *value is left alone, but the bytes already read stay consumed.
TncErrorCode Reader::readMbUint32(uint32_t *value) {
  uint32_t v = 0;
  for (unsigned i = 0; i < 5; ++i) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    // Tested before the shift, because the top seven bits would be lost by it. 8F FF FF FF 7F
    // still passes and gives 0xFFFFFFFF, while a first byte of 90 followed by four more is refused
    // at the fifth.
    if ((v >> 25) != 0) return TNC_ERROR_WBXML_END_OF_INPUT;  // would not fit 32 bits
    v = v << 7 | (b & 0x7F);
    if ((b & 0x80) == 0) {
      *value = v;
      return 0;
    }
  }
  return TNC_ERROR_WBXML_END_OF_INPUT;
}

// The tag byte is consumed even when it doesn't match, and the decoder's content and attribute
// fields then describe the tag that was found. A caller that wants to try another token has to put
// the byte back.
TncErrorCode Reader::startElement(uint8_t token, bool *hasContent) {
  uint8_t b;
  TNC_TRY(readByte(&b));
  d_->content = (b & kContent) != 0;
  d_->attribute = (b & kAttributes) != 0;
  if ((b & kTokenMask) != token) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  // A tag without content is a whole, empty element: an END after it
  // belongs to its parent.
  if (d_->attribute) {
    do {
      TNC_TRY(readByte(&b));
    } while (b != 0x01 && b != 0x04 && b != 0x80);
  }
  *hasContent = d_->content != 0;
  return 0;
}

// Compares the whole byte, without masking, so the same token with a content or attribute bit set
// is refused. No END is read, and *flag is written only on a match.
TncErrorCode Reader::readFlag(uint8_t token, int32_t *flag) {
  uint8_t b;
  TNC_TRY(readByte(&b));
  if (b != token) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  *flag = 1;
  return 0;
}

TncErrorCode Reader::expectEnd() {
  uint8_t b;
  TNC_TRY(readByte(&b));
  return b == kEnd ? 0 : TNC_ERROR_WBXML_UNEXPECTED_TAG;
}

// Hands out a pointer into the input or the string table, with no copy, so the bytes must be
// copied before either goes away. The length leaves out the terminating NUL. Any first byte other
// than kStrI and kStrT is read as opaque data, so callers check the byte beforehand.
TncErrorCode Reader::readInline(uint8_t first, const uint8_t **bytes, uint32_t *length) {
  const uint8_t *base = base_;
  const uint8_t *src;
  uint32_t n;
  if (first == kStrI) {
    src = base + d_->position;
    // The search is bounded by what is left of the input, so a string with no NUL ends in an
    // error. The position then moves past the NUL as well: "abc" advances it by 4.
    const void *nul = memchr(src, 0, left());
    if (nul == nullptr) return TNC_ERROR_WBXML_END_OF_INPUT;
    n = static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - src);
    d_->position += n + 1;
  } else if (first == kStrT) {
    uint32_t offset;
    TNC_TRY(readMbUint32(&offset));
    // The offset must lie before the table's last byte: with a length of 10, offsets 0 to 8 pass.
    // The first two tests also keep the subtraction from going below zero. The length comes from
    // strlen, so the table has to hold a NUL at or after the offset.
    if (d_->stringTable == nullptr || d_->stringTableLength <= 1 ||
        offset >= static_cast<uint32_t>(d_->stringTableLength) - 1) {
      return TNC_ERROR_WBXML_END_OF_INPUT;
    }
    src = d_->stringTable + offset;
    n = static_cast<uint32_t>(strlen(reinterpret_cast<const char *>(src)));
  } else {
    TNC_TRY(readMbUint32(&n));
    // Comparing with left() instead of adding n to the position avoids a wrap when n is huge.
    if (n > left()) return TNC_ERROR_WBXML_END_OF_INPUT;
    src = base + d_->position;
    d_->position += n;
  }
  *bytes = src;
  *length = n;
  return 0;
}

TncErrorCode Reader::readText(uint8_t first, Text *text) {
  if (first == kEntity) {
    uint32_t code;
    TNC_TRY(readMbUint32(&code));
    // This limit is what makes four bytes enough for toUtf8.
    if (code > 0x10FFFF) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
    uint8_t utf8[4];
    // toUtf8 runs while the arguments are evaluated, so the buffer is filled before append reads
    // it.
    return text->append(utf8, toUtf8(code, utf8));
  }
  const uint8_t *bytes = nullptr;
  uint32_t length = 0;
  TNC_TRY(readInline(first, &bytes, &length));
  if (first == kOpaque) text->markOpaque();
  return text->append(bytes, length);
}

// With END at once the result is NULL, while an empty inline string gives a one-byte block holding
// just the NUL. On an early error return the destructor of text frees what was gathered.
TncErrorCode Reader::readStringContent(char **value) {
  *value = nullptr;
  Text text;
  bool element = false;
  for (;;) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    if (b == kEnd) break;
    if (isText(b)) {
      TNC_TRY(readText(b, &text));
    } else if (b == kSwitchPage) {
      TNC_TRY(readByte(&b));
    } else {
      // skipElement reads the tag itself, so the byte goes back first. The loop then carries on to
      // the END, which leaves the position behind the whole element even though the text will be
      // dropped.
      putBack();
      TNC_TRY(skipElement());
      element = true;
    }
  }
  uint8_t *bytes = text.release();
  if (element) {
    tncMemFree(bytes);
    bytes = nullptr;
  }
  *value = reinterpret_cast<char *>(bytes);
  return 0;
}

// The usual string element, one inline string and END, is copied out
// straight; anything else goes through readStringContent.
bool Reader::readPlainString(char **value) {
  // The position is moved only on success, so after false readStringContent can start from the
  // same byte.
  uint32_t at = d_->position;
  if (at >= length_ || base_[at] != kStrI) return false;
  const uint8_t *text = base_ + at + 1;
  const void *nul = memchr(text, 0, length_ - at - 1);
  if (nul == nullptr) return false;
  uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - text);
  // With kStrI at 10 and "abc", the text is at 11 to 13, the NUL at 14 and the END must be at 15.
  // The position then becomes 16.
  if (at + 1 + n + 1 >= length_ || base_[at + 1 + n + 1] != kEnd) return false;
  char *copy = static_cast<char *>(tncMemAllocRaw2(n + 1));
  if (copy == nullptr) return false;
  memcpy(copy, text, n + 1);
  d_->position = at + 1 + n + 2;
  *value = copy;
  return true;
}

// The slot's earlier string is freed only once a new one is in hand. A tag without content, an
// error or a NULL value leaves the slot as it was.
TncErrorCode Reader::readString(uint8_t token, char **slot) {
  bool hasContent;
  TNC_TRY(startElement(token, &hasContent));
  if (!hasContent) return 0;
  char *value = nullptr;
  if (readPlainString(&value)) {
    tncMemFree(*slot);
    *slot = value;
    return 0;
  }
  TNC_TRY(readStringContent(&value));
  if (value != nullptr) {
    tncMemFree(*slot);
    *slot = value;
  }
  return 0;
}

TncErrorCode Reader::skipAttributes() {
  for (;;) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    if (b == kEnd) return 0;
    // Strings and opaque data are read as units because their bytes may equal kEnd, which would
    // otherwise end the loop too early.
    if (b == kStrI || b == kStrT || b == kOpaque) {
      const uint8_t *bytes = nullptr;
      uint32_t length = 0;
      TNC_TRY(readInline(b, &bytes, &length));
    } else if (b == kSwitchPage) {
      TNC_TRY(readByte(&b));
    } else if (b == kEntity || b == kLiteral || (b >= kExtT0 && b <= kExtT2)) {
      uint32_t ignored;
      TNC_TRY(readMbUint32(&ignored));
    }
  }
}

TncErrorCode Reader::skipElement() {
  // Only a tag with content opens a level; a tag without it is whole.
  int32_t depth = 0;
  for (;;) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    if (b == kSwitchPage) {
      TNC_TRY(readByte(&b));
      // Goes round again without the depth test below, so a page switch in front of the tag is not
      // taken for the element.
      continue;
    }
    if (b == kEnd) {
      // Reached when the parent has no further element. The END is put back for the parent's
      // reader to find.
      if (depth == 0) {  // nothing open: the END is the parent's
        putBack();
        return 0;
      }
      --depth;
    } else if (b == kEntity) {
      uint32_t code;
      TNC_TRY(readMbUint32(&code));
      if (code > 0x10FFFF) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
    } else if (isText(b)) {
      const uint8_t *bytes = nullptr;
      uint32_t length = 0;
      TNC_TRY(readInline(b, &bytes, &length));
    } else {
      // Attributes come between the tag and its content, so they are dropped before the level
      // opens. For a tag with content, an empty tag and an END, depth runs 1, 1, 0 and the loop
      // stops.
      if (b & kAttributes) TNC_TRY(skipAttributes());
      if (b & kContent) ++depth;
    }
    if (depth == 0) {
      // Page switches after the element are dropped too, so the caller next sees a tag, text or
      // END.
      uint8_t next;
      while (peekByte(&next) == 0 && next == kSwitchPage) TNC_TRY(skipSwitchPage());
      return 0;
    }
  }
}

Text::~Text() {
  tncMemFree(bytes_);
}

TncErrorCode Text::append(const uint8_t *bytes, uint32_t n) {
  // Keeps length_ + n + 1 from wrapping to a small size, which the copies below would overrun.
  if (n > UINT32_MAX - 1 - length_) return TNC_ERROR_WBXML_NO_MEMORY;
  uint8_t *joined = static_cast<uint8_t *>(tncMemAllocRaw2(length_ + n + 1));
  if (joined == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  // bytes_ may still be null while length_ is 0, hence the guard. The old block is freed only
  // after the copy, so a failed allocation leaves the text intact.
  if (length_ != 0) memcpy(joined, bytes_, length_);
  if (n != 0) memcpy(joined + length_, bytes, n);
  joined[length_ + n] = 0;
  tncMemFree(bytes_);
  bytes_ = joined;
  length_ += n;
  // Counts empty items as well, so an empty string still makes empty() return false.
  ++items_;
  return 0;
}

// The caller owns the block and frees it with tncMemFree. The object can gather again afterwards,
// but the opaque mark is not reset.
uint8_t *Text::release() {
  uint8_t *out = bytes_;
  bytes_ = nullptr;
  length_ = 0;
  items_ = 0;
  return out;
}

TncErrorCode Reader::skipSwitchPage() {
  uint8_t b;
  TNC_TRY(readByte(&b));
  if (b != kSwitchPage) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  return readByte(&b);
}

}  // namespace wbxml
