// Request readers and reply encodings shared by every m-obex handler.
#include <stdio.h>
#include <string.h>

#include "smlds_mobex_internal.h"
#include "tnc_mem.h"
#include "tnc_obex_be.h"

namespace {
// All or nothing: with a null buffer or too few bytes, nothing is consumed and the caller's
// fallback applies.
bool take(TncDataBuffer *buffer, uint8_t *out, uint32_t n) {
  if (!buffer || tncBufferGetLength(buffer) < n) return false;
  return tncBufferRead(buffer, out, n) == TNC_SUCCESS;
}
}  // namespace

// A missing byte reads as 0, the same as a byte sent as 0, so callers cannot tell the two apart.
// The wider readers below behave alike.
uint8_t smldsMObexReadU8(TncDataBuffer *buffer) {
  uint8_t b = 0;
  return take(buffer, &b, 1) ? b : 0;
}

// Big-endian: the bytes 01 02 give 258. A single leftover byte gives 0 and stays in the buffer.
uint16_t smldsMObexReadU16(TncDataBuffer *buffer) {
  uint8_t b[2];
  return take(buffer, b, 2) ? tncReadU16BE(b) : 0;
}

uint32_t smldsMObexReadU32(TncDataBuffer *buffer) {
  uint8_t b[4];
  return take(buffer, b, 4) ? tncReadU32BE(b) : 0;
}

// Copies up to the first zero byte, or the whole body if there is none, but removes all of the
// body either way: 41 42 00 43 copies two bytes and removes four. Fields in front of the text must
// therefore be read first. Null means only that the allocation failed, and then the body is
// untouched. The caller frees the result.
char *smldsMObexTakeText(TncDataBuffer *body) {
  uint32_t n = body ? tncBufferGetLength(body) : 0;
  const uint8_t *data = n ? tncBufferGetData(body, 0) : nullptr;
  const void *zero = data ? memchr(data, 0, n) : nullptr;
  uint32_t length = zero ? static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - data) : n;
  char *text = static_cast<char *>(tncMemAlloc(length + 1));
  if (!text) return nullptr;
  if (length) memcpy(text, data, length);
  if (n) tncBufferRemove(body, 0, n);
  return text;
}

void smldsMObexPutU8(TncDataBuffer *buffer, uint8_t value) {
  tncBufferAppend(buffer, &value, 1);
}

void smldsMObexPutU16(TncDataBuffer *buffer, uint16_t value) {
  uint8_t b[2];
  tncPutU16BE(value, b);
  tncBufferAppend(buffer, b, 2);
}

void smldsMObexPutU32(TncDataBuffer *buffer, uint32_t value) {
  uint8_t b[4];
  tncPutU32BE(value, b);
  tncBufferAppend(buffer, b, 4);
}

void smldsMObexPutStatus(TncDataBuffer *replyAppParams, tMobexStatus status) {
  smldsMObexPutU16(replyAppParams, status);
}

// Writes index, length and text; three bytes of text make an item of 11 bytes. The caller must
// give the length that matches the text.
void smldsMObexPutItem(TncDataBuffer *buffer, int32_t id, const char *text, uint32_t length) {
  smldsMObexPutU32(buffer, static_cast<uint32_t>(id));
  smldsMObexPutU32(buffer, length);
  if (length) tncBufferAppend(buffer, text, length);
}

void smldsMObexPutErrorText(TncDataBuffer *buffer, bool colon, int32_t code) {
  // The longest result, "ERROR:-2147483648", has 17 characters and fits with its terminator, which
  // is not sent.
  char text[24];
  int n = snprintf(text, sizeof text, colon ? "ERROR:%d" : "ERROR%d", static_cast<int>(code));
  if (n > 0) tncBufferAppend(buffer, text, static_cast<uint32_t>(n));
}

// Takes the field at the front of the buffer only if its tag matches. On failure nothing is
// removed, so a caller can probe for an optional field and then try another tag. The result is
// cleared first, leaving value 0 and a null text when nothing is taken.
bool smldsMObexTlvTake(TncDataBuffer *buffer, uint32_t tag, tMobexTlv *out) {
  if (out) *out = tMobexTlv{tag, 0, nullptr};
  uint32_t held = buffer ? tncBufferGetLength(buffer) : 0;
  if (held < 4) return false;
  const uint8_t *p = tncBufferGetData(buffer, 0);
  if (tncReadU32BE(p) != tag) return false;
  uint32_t whole = 0;
  // The third-lowest byte of the tag gives the kind of value. For numbers, whole includes the four
  // tag bytes, so 5, 6 and 8 mean one, two and four bytes of value.
  switch ((tag >> 16) & 0xFF) {
    case 0x02:
      whole = 5;
      break;
    case 0x04:
      whole = 6;
      break;
    case 0x08:
      whole = 8;
      break;
    case 0x01: {
      if (held < 8) return false;
      uint32_t length = tncReadU32BE(p + 4);
      // 8 + L must fit the bytes held; compared without forming the sum.
      if (length < 3 || length > held - 8) return false;
      char *text = static_cast<char *>(tncMemAlloc(length));
      if (!text) return false;
      // The length counts two leading bytes, the text and one closing byte. For "AB" it is 5:
      // three bytes are copied from offset 10, and 13 are removed. The copy must come before the
      // removal, since p points into the buffer.
      memcpy(text, p + 10, length - 2);
      tncBufferRemove(buffer, 0, length + 8);
      if (out)
        out->text = text;
      else
        tncMemFree(text);
      return true;
    }
    default:
      return false;
  }
  if (held < whole) return false;
  uint32_t value = whole == 5 ? p[4] : whole == 6 ? tncReadU16BE(p + 4) : tncReadU32BE(p + 4);
  if (out) out->value = value;
  tncBufferRemove(buffer, 0, whole);
  return true;
}

uint32_t smldsMObexTlvTakeNumber(TncDataBuffer *buffer, uint32_t tag) {
  tMobexTlv f;
  return smldsMObexTlvTake(buffer, tag, &f) ? f.value : 0;
}

// The text passes to the caller, who frees it; null when the field is absent or malformed.
char *smldsMObexTlvTakeText(TncDataBuffer *buffer, uint32_t tag) {
  tMobexTlv f;
  return smldsMObexTlvTake(buffer, tag, &f) ? f.text : nullptr;
}

// Mirror of the text case in smldsMObexTlvTake. "AB" is written with length 5 and takes 13 bytes
// in all; a null text is written as an empty one with length 3.
void smldsMObexTlvPutText(TncDataBuffer *buffer, uint32_t tag, const char *text) {
  uint32_t n = text ? static_cast<uint32_t>(strlen(text)) : 0;
  smldsMObexPutU32(buffer, tag);
  smldsMObexPutU32(buffer, n + 3);
  smldsMObexPutU16(buffer, 2);
  if (n) tncBufferAppend(buffer, text, n);
  smldsMObexPutU8(buffer, 0);
}

// The tag, not the value, decides the width, so high bits are cut off: 0x1FF under a one-byte tag
// is sent as 0xFF. Kinds other than 0x02 and 0x04 are written as four bytes.
void smldsMObexTlvPutNumber(TncDataBuffer *buffer, uint32_t tag, uint32_t value) {
  smldsMObexPutU32(buffer, tag);
  switch ((tag >> 16) & 0xFF) {
    case 0x02:
      smldsMObexPutU8(buffer, static_cast<uint8_t>(value));
      break;
    case 0x04:
      smldsMObexPutU16(buffer, static_cast<uint16_t>(value));
      break;
    default:
      smldsMObexPutU32(buffer, value);
      break;
  }
}
