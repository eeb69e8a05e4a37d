// Entry points of the vObject codec: the three decoders (working copy of the
// item text, entry list, one handler per entry) and the four encoders
// (envelope, the kind's lines, a new zero-terminated text).
#include "smlds_vitem_api.h"

#include <string.h>

#include "smlds_vitem_props.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// The working copy the splitter rewrites; the record's text stays untouched.
char *workingCopy(const char *text) {
  uint32_t n = tncStrLen(text);
  // Two zero bytes close the copy, so a text of 5 bytes takes 7. The splitter writes zeros over
  // colons and line ends and looks past each line end for a folded line, so it needs a buffer of
  // its own.
  char *copy = static_cast<char *>(tncMemAllocRaw2(n + 2));
  if (!copy) return nullptr;
  if (n) memcpy(copy, text, n);
  copy[n] = copy[n + 1] = '\0';
  return copy;
}

template <class Handler>
void decodeAll(TncList *entries, Handler &&handle) {
  // The list is null when the text has no colon or no property the kind's table knows; nothing is
  // handled then. What the handler returns is dropped, so an entry that fails does not stop the
  // walk.
  if (!entries) return;
  for (TncListNode *node = entries->head; node; node = node->next) {
    handle(static_cast<tVItemEntry *>(node->element));
  }
}

// Runs a kind's writer between the envelope's lines into a new text.
template <class Body>
TncErrorCode encode(uint32_t templet, char **text, const char *begin, const char *version,
                    const char *end, Body &&body) {
  // Each step runs only while rc is still TNC_SUCCESS, so the first failure skips the rest and
  // falls through to the one tncBufferDelete. *text is assigned only at the very end and stays as
  // the caller left it on failure.
  TncDataBuffer *buffer = nullptr;
  TncErrorCode rc = tncBufferCreate(&buffer, begin ? 256 : 512);
  if (rc != TNC_SUCCESS) return rc;
  // A null begin drops the BEGIN and VERSION lines together; END depends on its own argument.
  if (begin) {
    rc = smldsVItemWriteLine(buffer, begin, nullptr);
    if (rc == TNC_SUCCESS) rc = smldsVItemWriteLine(buffer, "VERSION:", version);
  }
  if (rc == TNC_SUCCESS) rc = body(buffer, templet);
  if (rc == TNC_SUCCESS && end) rc = smldsVItemWriteLine(buffer, end, nullptr);
  if (rc == TNC_SUCCESS) {
    uint32_t n = tncBufferGetLength(buffer);
    // Only n bytes are copied from the buffer, so the closing zero in byte n has to come from
    // tncMemAlloc itself, unlike workingCopy, which writes its own.
    char *out = static_cast<char *>(tncMemAlloc(n + 1));
    if (out) {
      memcpy(out, tncBufferGetData(buffer, 0), n);
      // The caller owns the new text. With a null text the encoding still runs and its result code
      // counts, but the output is released.
      if (text)
        *text = out;
      else
        tncMemFree(out);
    } else {
      rc = TNC_ERROR_BUFFER_NO_MEMORY;
    }
  }
  tncBufferDelete(buffer);
  return rc;
}

// Same range as smldsVItemSetTemplet, so the number handed on matches the current template: 2
// stays 2, 3 becomes 0.
uint32_t clamped(uint32_t templet) {
  return templet > 2 ? 0 : templet;
}

}  // namespace

TncErrorCode smldsVitemApiDecodevCal(uint32_t templet, tVCalData *record) {
  tncLogText("smldsVitemApiDecodevCal");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  char *copy = workingCopy(record->pItemText);
  if (!copy) return TNC_SUCCESS;
  TncList *entries = smldsVCalGetList(copy);
  // The kind is taken from the whole list before the first entry handler sees the record.
  smldsVCalGetKind(entries, record);
  decodeAll(entries, [&](tVItemEntry *entry) {
    TncErrorCode rc = smldsVCalDecodeEntry(entry, record, templet);
    if (rc != TNC_SUCCESS) {
      tncLogPrint("[smldsVitemApiDecodevCal] decoding Tag=%d, Error=%d",
                  static_cast<int>(entry->nId), rc);
    }
    return rc;
  });
  tncLogText("[smldsVitemApiDecodevCal] end of while");
  // Entry names and values point into the copy, so list and copy both live until the last handler
  // has run. A handler must duplicate whatever the record is to keep.
  smldsVItemFreeList(entries);
  tncMemFree(copy);
  return TNC_SUCCESS;
}

TncErrorCode smldsVitemApiDecodevCard(uint32_t templet, tVCardData *record) {
  tncLogText("smldsVitemApiDecodevCard");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  char *copy = workingCopy(record->pItemText);
  if (!copy) return TNC_SUCCESS;
  TncList *entries = smldsVCardGetList(copy);
  decodeAll(entries, [&](tVItemEntry *entry) {
    TncErrorCode rc = smldsVCardDecodeEntry(entry, record, templet);
    if (rc != TNC_SUCCESS) {
      tncLogPrint("[smldsVitemApiDecodevCard] decoding Tag=%d, Error=%d",
                  static_cast<int>(entry->nId), rc);
    }
    return rc;
  });
  tncLogText("[smldsVitemApiDecodevCard] end of while");
  smldsVItemFreeList(entries);
  tncMemFree(copy);
  return TNC_SUCCESS;
}

TncErrorCode smldsVitemApiDecodevNote(uint32_t templet, tVNoteData *record) {
  tncLogText("smldsVitemApiDecodevNote");
  if (!record) return SML_VITEM_NULL_DATA;
  smldsVItemSetTemplet(clamped(templet));
  char *copy = workingCopy(record->pItemText);
  if (!copy) return TNC_SUCCESS;
  TncList *entries = smldsVNoteGetList(copy);
  TncErrorCode last = TNC_SUCCESS;
  decodeAll(entries, [&](tVItemEntry *entry) {
    // Entries without a handler leave last as it was. The result is the code of the last handled
    // entry, so a failure followed by a handled success gives TNC_SUCCESS.
    if (!smldsVNoteHasHandler(entry->nId)) return TNC_SUCCESS;
    last = smldsVNoteDecodeEntry(entry, record);
    if (last != TNC_SUCCESS) tncLogPrint("[smldsVitemApiDecodevNote] decoding Error=%d", last);
    return last;
  });
  tncLogText("[smldsVitemApiDecodevNote] end of while");
  smldsVItemFreeList(entries);
  tncMemFree(copy);
  return last;
}

TncErrorCode smldsVitemApiEncodevCard(uint32_t templet, char **text, tVCardData *record) {
  tncLogText("smldsVitemApiEncodevCard");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  return encode(templet, text, "BEGIN:VCARD", "2.1", "END:VCARD",
                [&](TncDataBuffer *b, uint32_t t) { return smldsVCardEncodeBody(b, record, t); });
}

TncErrorCode smldsVitemApiEncodevCardAccount(uint32_t templet, char **text, tVCardData *record) {
  tncLogText("smldsVitemApiEncodevCardAccount");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  // The body ignores the number it is passed; the current template set just above is the only way
  // the choice can reach smldsVCardAccount.
  return encode(templet, text, "BEGIN:VCARD", "2.1", "END:VCARD", [&](TncDataBuffer *b, uint32_t) {
    TncErrorCode rc = smldsVCardAccount(b, record, "smldsVitemApiEncodevCardAccount");
    tncLogText("[smldsVitemApiEncodevCardAccount] last field");
    return rc;
  });
}

TncErrorCode smldsVitemApiEncodevCal(uint32_t templet, char **text, tVCalData *record) {
  tncLogText("smldsVitemApiEncodevCal");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  // For template 2 both envelope strings are null: encode starts with 512 bytes instead of 256,
  // and the "1.0" is not written.
  bool envelope = templet != 2;
  return encode(templet, text, envelope ? "BEGIN:VCALENDAR" : nullptr, "1.0",
                envelope ? "END:VCALENDAR" : nullptr,
                [&](TncDataBuffer *b, uint32_t t) { return smldsVCalEncodeBody(b, record, t); });
}

TncErrorCode smlEncodevNote(uint32_t templet, char **text, tVNoteData *record) {
  tncLogText("smlEncodevNote");
  if (!record) return SML_VITEM_NULL_DATA;
  templet = clamped(templet);
  smldsVItemSetTemplet(templet);
  // A note travels in a VCALENDAR envelope under every template, where the calendar encoder omits
  // it for template 2.
  return encode(templet, text, "BEGIN:VCALENDAR", "1.0", "END:VCALENDAR",
                [&](TncDataBuffer *b, uint32_t) { return smldsVNoteEncodeBody(b, record); });
}
