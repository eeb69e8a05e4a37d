// vNote properties both ways: DESCRIPTION, CATEGORIES (several names ORed
// into one flag word) and DTSTART, the memo's last change.
#include <string>

#include "smlds_vitem_props.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Moves vNote properties between parsed entries and the heap fields of tVNoteData. Decoding
// switches on the entry's tag id and hands the entry to a string, category or date reader, which
// fills one field. Encoding writes the BEGIN line, description, categories, date and END line in
// that order, and the first error stops all later lines. The ids must agree with the numbers that
// the entries carry.
enum : uint32_t { kDESCRIPTION = 4, kCATEGORIES = 5, kDTSTART = 6 };
constexpr uint32_t kVCalDescription = 10;  // the template position the vNote writer takes

TncErrorCode smldsVNoteGetCATEGORIES(tVItemEntry *entry, tVNoteData *note) {
  char *bytes = smldsVItemGetBytes(entry);
  if (!bytes) return SML_VITEM_DECODING_FAILED;
  uint32_t *word = static_cast<uint32_t *>(tncMemAlloc(sizeof(uint32_t)));
  uint32_t length = tncStrLen(bytes);
  // Sized for the whole text, so a list with a single name and no separator fits.
  char *name = static_cast<char *>(tncMemAlloc(length + 1));
  if (word && name) {
    tVItemSplitMode mode = {0, 0, 0};
    const char *p = bytes;
    // The split returns the position to go on from, and null ends the loop; the body runs at least
    // once, so a lone name is handled too.
    do {
      name[0] = '\0';
      p = smldsVItemSplit(p, ";", name, length + 1, &mode);
      // Empty pieces are skipped, and a name missing from the table adds no bit.
      if (name[0]) smldsVItemGetFlagValue(name, word, SMLDS_VCAL_CAT_TYPE);
    } while (p);
    tncMemFree(note->pnCategory);
    note->pnCategory = word;
    // The note owns the word now; null keeps the clean-up below from freeing it.
    word = nullptr;
  }
  tncMemFree(word);
  tncMemFree(name);
  tncMemFree(bytes);
  return note->pnCategory ? TNC_SUCCESS : SML_VITEM_NO_VALUE;
}

}  // namespace

TncErrorCode smldsVNoteGetLASTMODIFIED(tVItemEntry *entry, tVNoteData *note) {
  // The old date is replaced only after the new one has been parsed and checked, so a bad value
  // leaves the field as it was.
  return smldsVItemGetDate(entry, &note->ptLastModified,
                           "[smldsVNoteGetLASTMODIFIED]!!!Warning!!! There is no LastModified \n",
                           SML_VITEM_INVALID_FORMAT);
}

// The creation date: no tag of the vNote table leads here.
TncErrorCode smldsVNoteGetDCREATED(tVItemEntry *entry, tVNoteData *note) {
  return smldsVItemGetDate(entry, &note->ptCreated,
                           "[smldsVNoteGetDCREATED]!!!Warning!!! There is no DCREATED \n",
                           SML_VITEM_INVALID_FORMAT);
}

// Keep in step with the switch in smldsVNoteDecodeEntry: an id accepted only here would be
// reported as decoded with no field filled.
bool smldsVNoteHasHandler(uint32_t id) {
  return id == kDESCRIPTION || id == kCATEGORIES || id == kDTSTART;
}

TncErrorCode smldsVNoteDecodeEntry(tVItemEntry *entry, tVNoteData *note) {
  switch (entry->nId) {
    case kDESCRIPTION:
      return smldsVItemGetString(entry, &note->pDescription, SMLDS_CHARSET_UTF8);
    case kCATEGORIES:
      return smldsVNoteGetCATEGORIES(entry, note);
    case kDTSTART:
      return smldsVNoteGetLASTMODIFIED(entry, note);
    default:
      return TNC_SUCCESS;
  }
}

TncErrorCode smldsVNoteEncodeBody(TncDataBuffer *buffer, const tVNoteData *note) {
  TncErrorCode rc = smldsVItemWriteLine(buffer, "BEGIN:VNOTE", nullptr);
  uint8_t charset = smldsVItemGetTempletCharset(SMLDS_VITEM_VCAL, kVCalDescription);
  uint8_t encoding = smldsVItemGetTempletEncoding(SMLDS_VITEM_VCAL, kVCalDescription);
  std::string head = "DESCRIPTION";
  smldsVItemAppendCharset(head, charset);
  smldsVItemAppendEncoding(head, encoding);
  // The colon ends the parameters, so it has to come after both appenders.
  head += ':';
  if (rc == TNC_SUCCESS) {
    rc = smldsVItemWriteValueLine(buffer, head.c_str(), note->pDescription, charset, encoding);
  }
  if (rc == TNC_SUCCESS && note->pnCategory) {
    std::string names;
    smldsVItemAppendFlagNames(names, *note->pnCategory, SMLDS_VCAL_CAT_TYPE);
    // Flags that match no table row give no names, and then no line is written.
    if (!names.empty()) rc = smldsVItemWriteLine(buffer, "CATEGORIES:", names.c_str());
  }
  if (rc == TNC_SUCCESS) {  // an empty date text gets no line
    rc = smldsVItemWriteValueLine(buffer, "DTSTART:", note->pDateText, SMLDS_CHARSET_NONE,
                                  SMLDS_ENCODING_NONE);
  }
  if (rc == TNC_SUCCESS) rc = smldsVItemWriteLine(buffer, "END:VNOTE", nullptr);
  return rc;
}
