// Readers of the structured elements inside commands. Each reads one whole
// element; a record it yields replaces (and releases) the slot's earlier one.
#pragma once

#include "tnc_mem.h"
#include "tnc_wbxml_decoder_reader.h"
#include "tnc_wbxml_fields.h"

namespace wbxml {

// Reads children up to and including the parent's END; `child` gets the
// low 6 bits of each child's tag byte, still unread.
template <typename F>
TncErrorCode readChildren(Reader &r, bool acceptSwitchPage, F child) {
  for (;;) {
    uint8_t b;
    TNC_TRY(r.peekByte(&b));
    if (b == kEnd) return r.readByte(&b);
    if (b == kSwitchPage && acceptSwitchPage) {
      TNC_TRY(r.skipSwitchPage());
      continue;
    }
    TNC_TRY(child(static_cast<uint8_t>(b & kTokenMask)));
  }
}

// One structured element into a new record of type T (NULL when it has no
// content); the record is released on any error.
template <typename T, typename F>
TncErrorCode readRecord(Reader &r, uint8_t token, void (*release)(T *), bool acceptSwitchPage,
                        T **out, F child) {
  *out = nullptr;
  Nesting nesting(r);
  if (!nesting.ok()) return TNC_ERROR_WBXML_UNEXPECTED_TAG;
  bool hasContent;
  TNC_TRY(r.startElement(token, &hasContent));
  if (!hasContent) return 0;
  T *record = static_cast<T *>(tncMemAlloc(sizeof(T)));
  if (record == nullptr) return TNC_ERROR_WBXML_NO_MEMORY;
  TncErrorCode code =
      readChildren(r, acceptSwitchPage, [&](uint8_t t) { return child(record, t); });
  if (code != 0) {
    release(record);
    return code;
  }
  *out = record;
  return 0;
}

// Puts a new record into a single-valued slot, releasing the earlier one.
template <typename T>
void replaceSlot(T **slot, T *record, void (*release)(T *)) {
  if (record == nullptr) return;
  release(*slot);
  *slot = record;
}

// readRecord into a single-valued slot.
template <typename T, typename F>
TncErrorCode readSlot(Reader &r, uint8_t token, void (*release)(T *), bool acceptSwitchPage,
                      T **slot, F child) {
  T *record;
  TNC_TRY(readRecord<T>(r, token, release, acceptSwitchPage, &record, child));
  replaceSlot(slot, record, release);
  return 0;
}

// Appends to a list created with its first element; releases the element
// when it cannot be kept.
TncErrorCode appendTo(TncList **list, void *element, void (*release)(void *));

// One child element into the field of `record` that its field table gives
// the token; 0x1005 when the record has no such field.
TncErrorCode readField(Reader &r, const TncWbxmlRecordType *type, void *record, uint8_t t);
// One element into a new record of `type` (NULL when it has no content),
// its children read by the field table; released on any error.
TncErrorCode readRecordOf(Reader &r, uint8_t token, const TncWbxmlRecordType *type, void **out);
// readRecordOf into a single-valued slot, releasing the earlier record.
TncErrorCode readSlotOf(Reader &r, uint8_t token, const TncWbxmlRecordType *type, void **slot);

TncErrorCode readMeta(Reader &r, TncWbxmlMeta **slot);
TncErrorCode readChal(Reader &r, TncWbxmlMeta **slot);
TncErrorCode readStringInto(Reader &r, uint8_t token, TncList **list);
// Data of an Item or a Search.
TncErrorCode readPcdata(Reader &r, TncWbxmlPcdata **slot);

}  // namespace wbxml
