#include "tnc_wbxml_decoder_reader.h"

#include <string.h>

#include "tnc_mem.h"

namespace wbxml {

namespace {
const uint8_t *inputBytes(const TncWbxmlDecoder *d) {
  return tncBufferGetData(d->input, 0);
}
}  // namespace

uint32_t Reader::left() const {
  uint32_t length = tncBufferGetLength(d_->input);
  return d_->position < length ? length - d_->position : 0;
}

TncErrorCode Reader::readByte(uint8_t *b) {
  if (left() == 0) return TNC_ERROR_WBXML_END_OF_INPUT;
  *b = inputBytes(d_)[d_->position++];
  return 0;
}

TncErrorCode Reader::peekByte(uint8_t *b) const {
  if (left() == 0) return TNC_ERROR_WBXML_END_OF_INPUT;
  *b = inputBytes(d_)[d_->position];
  return 0;
}

TncErrorCode Reader::readMbUint32(uint32_t *value) {
  uint32_t v = 0;
  for (unsigned i = 0; i < 5; ++i) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    if ((v >> 25) != 0) return TNC_ERROR_WBXML_END_OF_INPUT;  // would not fit 32 bits
    v = v << 7 | (b & 0x7F);
    if ((b & 0x80) == 0) {
      *value = v;
      return 0;
    }
  }
  return TNC_ERROR_WBXML_END_OF_INPUT;
}

TncErrorCode Reader::startElement(uint8_t token, bool *hasContent) {
  uint8_t b;
  TNC_TRY(readByte(&b));
  d_->content = (b & kContent) != 0;
  d_->attribute = (b & kAttributes) != 0;
  if ((b & kTokenMask) != token) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  uint8_t next;
  // A tag without content takes an END that follows it.
  if (!d_->content && peekByte(&next) == 0 && next == kEnd) ++d_->position;
  if (d_->attribute) {
    do {
      TNC_TRY(readByte(&b));
    } while (b != 0x01 && b != 0x04 && b != 0x80);
  }
  *hasContent = d_->content != 0;
  return 0;
}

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

TncErrorCode Reader::readInline(uint8_t first, uint8_t **bytes, uint32_t *length) {
  const uint8_t *base = inputBytes(d_);
  const uint8_t *src;
  uint32_t n;
  if (first == kStrI) {
    src = base + d_->position;
    const void *nul = memchr(src, 0, left());
    if (nul == nullptr) return TNC_ERROR_WBXML_END_OF_INPUT;
    n = static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - src);
    d_->position += n + 1;
  } else if (first == kStrT) {
    uint32_t offset;
    TNC_TRY(readMbUint32(&offset));
    if (d_->stringTable == nullptr || d_->stringTableLength <= 1 ||
        offset >= static_cast<uint32_t>(d_->stringTableLength) - 1) {
      return TNC_ERROR_WBXML_END_OF_INPUT;
    }
    src = d_->stringTable + offset;
    n = static_cast<uint32_t>(strlen(reinterpret_cast<const char *>(src)));
  } else {
    TNC_TRY(readMbUint32(&n));
    if (n > left()) return TNC_ERROR_WBXML_END_OF_INPUT;
    src = base + d_->position;
    d_->position += n;
  }
  uint8_t *copy = static_cast<uint8_t *>(tncMemAlloc(n + 1));
  if (copy == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  memcpy(copy, src, n);
  *bytes = copy;
  *length = n;
  return 0;
}

TncErrorCode Reader::readStringContent(char **value) {
  *value = nullptr;
  uint8_t b;
  TNC_TRY(readByte(&b));
  if (b == kStrI || b == kStrT || b == kOpaque) {
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    TNC_TRY(readInline(b, &bytes, &length));
    *value = reinterpret_cast<char *>(bytes);
  } else if (b == kEnd) {
    putBack();
  } else {
    putBack();
    TNC_TRY(skipElement());
  }
  TncErrorCode code = expectEnd();
  if (code != 0) {
    tncMemFree(*value);
    *value = nullptr;
  }
  return code;
}

TncErrorCode Reader::readString(uint8_t token, char **slot) {
  bool hasContent;
  TNC_TRY(startElement(token, &hasContent));
  if (!hasContent) return 0;
  char *value = nullptr;
  TNC_TRY(readStringContent(&value));
  if (value != nullptr) {
    tncMemFree(*slot);
    *slot = value;
  }
  return 0;
}

TncErrorCode Reader::skipElement() {
  int32_t depth = 0;
  for (;;) {
    uint8_t b;
    TNC_TRY(readByte(&b));
    if (b == kSwitchPage) {
      TNC_TRY(readByte(&b));
    } else if (b == kEnd) {
      if (depth == 0) {  // nothing open: the END is the parent's
        putBack();
        return 0;
      }
      if (--depth == 0) {
        uint8_t next;
        while (peekByte(&next) == 0 && next == kSwitchPage) TNC_TRY(skipSwitchPage());
        return 0;
      }
    } else if (b == kStrI || b == kStrT || b == kOpaque) {
      uint8_t *bytes = nullptr;
      uint32_t length = 0;
      TNC_TRY(readInline(b, &bytes, &length));
      tncMemFree(bytes);
    } else {
      ++depth;
    }
  }
}

TncErrorCode Reader::skipSwitchPage() {
  uint8_t b;
  TNC_TRY(readByte(&b));
  if (b != kSwitchPage) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  return readByte(&b);
}

}  // namespace wbxml
