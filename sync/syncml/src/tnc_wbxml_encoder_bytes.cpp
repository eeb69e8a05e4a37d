// Byte writers of the WBXML encoder and its context.
#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_wbxml_encoder.h"
#include "tnc_wbxml_encoder_elements.h"
#include "tnc_wbxml_tokens.h"

namespace {
// Appends WBXML primitives to the encoder's growing output and manages the encoder object that
// owns it. The tag, integer, string and opaque writers end in writeBytes, which makes room and
// then appends; they stop at the first error and leave what was already appended. A context comes
// from tncWbxmlEncoderStructCreate, is reset by tncWbxmlEncoderStructInit before its buffer takes
// a new message, and is freed with its output by tncWbxmlEncoderStructDelete.
constexpr uint32_t kOutputCapacity = 1024;
}  // namespace

namespace wbxml {

// A full output grows by at least its own size, so a message of any length
// costs a few growths and copies, not one per 512 bytes.
TncErrorCode writeBytes(TncWbxmlEncoder *e, const void *bytes, uint32_t n) {
  TncDataBuffer *b = e->output;
  // "Reach" as in tncBufferAppend: the spare zero byte after the content.
  if (b != nullptr && !b->borrowed && n != 0 && bytes != nullptr &&
      static_cast<uint64_t>(b->write - b->start) + n >= b->capacity) {
    // With capacity 1024 and 1000 bytes written, 24 more reach 1024 and leave no room for the zero
    // byte, so the capacity becomes 2048. For 5000 more the growth is 5000, and 6024 holds the
    // 6000 bytes and the zero.
    uint32_t growth = n > b->capacity ? n : b->capacity;
    // Added in 64 bits, since a 32-bit sum would wrap and the limit would not be noticed.
    if (static_cast<uint64_t>(b->capacity) + growth > UINT32_MAX) growth = UINT32_MAX - b->capacity;
    TncErrorCode code = tncBufferGrow(b, growth);
    if (code != 0) return code;
  }
  // A null or borrowed buffer and empty input skip the growth and are left to this call.
  return tncBufferAppend(b, bytes, n);
}

}  // namespace wbxml

TncErrorCode tncWbxmlEncoderStructCreate(TncWbxmlEncoder **out, void *user, uint8_t version) {
  if (out == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  *out = nullptr;
  TncWbxmlEncoder *e = static_cast<TncWbxmlEncoder *>(tncMemAlloc(sizeof(TncWbxmlEncoder)));
  if (e == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  TncErrorCode code = tncBufferCreate(&e->output, kOutputCapacity);
  if (code != 0) {
    // Without an output the encoder is freed again and *out stays null, so no half-built object
    // gets out.
    tncMemFree(e);
    return code;
  }
  e->user = user;
  e->version = version;
  *out = e;
  return 0;
}

TncErrorCode tncWbxmlEncoderStructInit(TncWbxmlEncoder *e) {
  if (e == nullptr || e->output == nullptr) return TNC_ERROR_WBXML_NO_BUFFER;
  // A flag left at 1 would make pullContainer skip that kind without an error.
  e->inSync = e->inAtomic = e->inSequence = 0;
  return tncBufferReset(e->output);
}

TncDataBuffer *tncWbxmlEncoderGetBuffer(const TncWbxmlEncoder *e) {
  return e != nullptr ? e->output : nullptr;
}

uint32_t tncWbxmlEncoderGetSize(const TncWbxmlEncoder *e) {
  return e != nullptr ? tncBufferGetLength(e->output) : 0;
}

void tncWbxmlEncoderStructDelete(TncWbxmlEncoder *e) {
  if (e == nullptr) return;
  if (e->output != nullptr) tncBufferDelete(e->output);
  tncMemFree(e);
}

TncErrorCode tncWbxmlEncoderWriteByte(TncWbxmlEncoder *e, uint8_t b) {
  return wbxml::writeBytes(e, &b, 1);
}

TncErrorCode tncWbxmlEncoderWriteMbUint32(TncWbxmlEncoder *e, uint32_t value) {
  // Five groups of 7 bits cover 32 bits.
  uint8_t bytes[5];
  unsigned n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  uint8_t out[5];
  for (unsigned i = 0; i < n; ++i) {
    // Groups are collected lowest first and written highest first, with the top bit set on all but
    // the last. 300 splits into 0x2C and 0x02 and goes out as 0x82 0x2C; 0 still gives one byte,
    // because the loop above runs at least once.
    out[i] = bytes[n - 1 - i];
    if (i + 1 < n) out[i] |= 0x80;
  }
  return wbxml::writeBytes(e, out, n);
}

TncErrorCode tncWbxmlEncoderStartTag(TncWbxmlEncoder *e, uint8_t token, int hasContent) {
  // A tag with content needs a later tncWbxmlEncoderEndTag; one without stands alone.
  return tncWbxmlEncoderWriteByte(
      e, hasContent ? static_cast<uint8_t>(token | wbxml::kContent) : token);
}

TncErrorCode tncWbxmlEncoderEndTag(TncWbxmlEncoder *e) {
  return tncWbxmlEncoderWriteByte(e, wbxml::kEnd);
}

TncErrorCode tncWbxmlEncoderSwitchPage(TncWbxmlEncoder *e, uint8_t page) {
  const uint8_t bytes[2] = {wbxml::kSwitchPage, page};
  return wbxml::writeBytes(e, bytes, 2);
}

TncErrorCode tncWbxmlEncoderInlineString(TncWbxmlEncoder *e, const char *text) {
  TncErrorCode code = tncWbxmlEncoderWriteByte(e, wbxml::kStrI);
  // A null text becomes an empty string, as the marker and the NUL are written anyway.
  if (code == 0 && text != nullptr)
    code = wbxml::writeBytes(e, text, static_cast<uint32_t>(strlen(text)));
  if (code == 0) code = tncWbxmlEncoderWriteByte(e, 0);
  return code;
}

TncErrorCode tncWbxmlEncoderOpaque(TncWbxmlEncoder *e, const uint8_t *bytes, uint32_t length) {
  TncErrorCode code = tncWbxmlEncoderWriteByte(e, wbxml::kOpaque);
  // The length goes first, so zero bytes in the data do not end it.
  if (code == 0) code = tncWbxmlEncoderWriteMbUint32(e, length);
  if (code == 0 && length > 0) code = wbxml::writeBytes(e, bytes, length);
  return code;
}

// Start tag and STR_I, the text, its NUL and END: three appends.
TncErrorCode tncWbxmlEncoderStringElement(TncWbxmlEncoder *e, uint8_t token, const char *text) {
  const uint8_t open[2] = {static_cast<uint8_t>(token | wbxml::kContent), wbxml::kStrI};
  const uint8_t close[2] = {0, wbxml::kEnd};
  TncErrorCode code = wbxml::writeBytes(e, open, 2);
  if (code == 0 && text != nullptr)
    code = wbxml::writeBytes(e, text, static_cast<uint32_t>(strlen(text)));
  if (code == 0) code = wbxml::writeBytes(e, close, 2);
  return code;
}

TncErrorCode tncWbxmlEncoderWbxmlHeader(TncWbxmlEncoder *e, uint8_t wbxmlVersion, uint32_t publicId,
                                        uint32_t charset, const char *stringTable) {
  TncErrorCode code = tncWbxmlEncoderWriteByte(e, wbxmlVersion);
  if (code != 0) {
    tncLogConsole("tncWbxmlEncoderWbxmlHeader : Error nWbxmlVersion [%d]", wbxmlVersion);
    return code;
  }
  code = tncWbxmlEncoderWriteMbUint32(e, publicId);
  // After a public id of 0 comes an index into the string table, here 0 for its one string.
  if (code == 0 && publicId == 0) code = tncWbxmlEncoderWriteMbUint32(e, 0);
  if (code == 0) code = tncWbxmlEncoderWriteMbUint32(e, charset);
  if (code != 0) {
    tncLogConsole("tncWbxmlEncoderWbxmlHeader : Error nPublicId [%d]", publicId);
    return code;
  }
  if (stringTable == nullptr) {
    tncLogText("tncWbxmlEncoderWbxmlHeader : Error stringtable is NULL");
    return tncWbxmlEncoderWriteByte(e, 0);
  }
  uint32_t length = static_cast<uint32_t>(strlen(stringTable));
  // Counts the bytes without a terminator, as none is written. "-//SYNCML//DTD SyncML 1.1//EN"
  // gives 29, so that header begins 02 00 00 6A 1D.
  code = tncWbxmlEncoderWriteMbUint32(e, length);
  if (code != 0) {
    tncLogConsole("tncWbxmlEncoderWbxmlHeader : Error stringtable [%d]", length);
    return code;
  }
  code = wbxml::writeBytes(e, stringTable, length);
  if (code != 0) tncLogConsole("tncWbxmlEncoderWbxmlHeader : Error stringtable [%s]", stringTable);
  return code;
}
