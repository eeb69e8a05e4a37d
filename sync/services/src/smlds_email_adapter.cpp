// The e-mail adapter: item XML to mail records and back, the stubs of the
// mail store the phone does not have, and the folder information.
#include "smlds_email_adapter.h"

#include <string.h>

#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_xml_codec.h"

// Converts between item XML and mail records, with one static tag table giving the element order
// in both directions. Adding a mail decodes the XML into the table's value slots, moves or copies
// them into a tEmailData, parses the item as MIME and then frees both records, as there is no
// store to put them in. Reading a mail goes from mail record to tEmailData to encoded XML, but
// stops early because email_get_email has no mail to give. The slots are shared by all calls, so
// decodes must not overlap, and each one starts and ends with clearTable.
int32_t g_bEmailDBOpen;

// The row order is a contract: enum Row indexes these rows by number (read is 1, emailitem is 9),
// and the values array in smldsEmailAdapterGetMail lists its entries in the same order. A new
// element has to be added in all three places. The row with a null name ends the walk in
// clearTable.
tEmailTagRow g_tTagTableEmail[SMLDS_EMAIL_TAG_ROWS] = {
    {"Email", TNC_XML_TYPE_START_TAG, nullptr}, {"read", TNC_XML_TYPE_BOOL, nullptr},
    {"forwarded", TNC_XML_TYPE_BOOL, nullptr},  {"replied", TNC_XML_TYPE_BOOL, nullptr},
    {"received", TNC_XML_TYPE_TIME, nullptr},   {"created", TNC_XML_TYPE_TIME, nullptr},
    {"modified", TNC_XML_TYPE_TIME, nullptr},   {"deleted", TNC_XML_TYPE_BOOL, nullptr},
    {"flagged", TNC_XML_TYPE_BOOL, nullptr},    {"emailitem", TNC_XML_TYPE_ENCODED, nullptr},
    {"Email", TNC_XML_TYPE_END_TAG, nullptr},   {nullptr, 0, nullptr},
};

namespace {

enum Row : uint32_t {
  kRead = 1,
  kForwarded,
  kReplied,
  kReceived,
  kCreated,
  kModified,
  kDeleted,
  kFlagged,
  kItem,
};

// Releases the values the codec left in the table.
void clearTable() {
  for (tEmailTagRow *row = g_tTagTableEmail; row->name != nullptr; ++row) {
    // Types up to the end tag mark the element itself and own no value. Resetting each slot lets
    // this run repeatedly without freeing a block twice.
    if (row->type > TNC_XML_TYPE_END_TAG) tncMemFree(row->value);
    row->value = nullptr;
  }
}

// Moves the flag out: with the slot emptied, clearTable no longer frees it and the caller owns it.
// Null means the decoder left no value, which stays distinct from a flag of 0.
int32_t *takeFlag(Row row) {
  auto *v = static_cast<int32_t *>(g_tTagTableEmail[row].value);
  g_tTagTableEmail[row].value = nullptr;
  return v;
}

// Copies the time and leaves the slot's block for clearTable to free; without a value, *out keeps
// what it had.
void copyTime(Row row, TncGlobalTime *out) {
  auto *v = static_cast<const TncGlobalTime *>(g_tTagTableEmail[row].value);
  if (v != nullptr) *out = *v;
}

// Flags live in blocks of their own because tEmailData holds them by pointer and
// smldsEmailAdapterFreeEmailData frees each one.
int32_t *newFlag(int32_t value) {
  auto *v = static_cast<int32_t *>(tncMemAlloc(sizeof(int32_t)));
  if (v != nullptr) *v = value;
  return v;
}

}  // namespace

int32_t smldsEmailAdapterDBStart() {
  g_bEmailDBOpen = 1;
  return 0;
}

int32_t smldsEmailAdapterDBEnd() {
  g_bEmailDBOpen = 0;
  return 3;
}

int32_t smldsEmailAdapterGetMaxSize() {
  tncLogPrint("smldsEmailAdapterGetMaxSize: %d", 100);
  return 100;
}

int32_t smldsEmailAdapterGetCurrentSize() {
  tncLogText("smldsEmailAdapterGetCurrentSize");
  return 0;
}

int32_t smldsEmailAdapterExistDBId(int32_t id) {
  tncLogPrint("[smldsEmailAdapterExistDBId] nDBLuid=%d", static_cast<int>(id));
  return 0;
}

int32_t smldsEmailAdapterCheckAddDBId(int32_t) {
  tncLogText("smldsEmailAdapterCheckAddDBId");
  return 0;
}

int32_t smldsEmailAdapterGetFolderId(const char *folderName) {
  tncLogPrint("smldsEmailAdapterGetFolderId :  foildername=%s, folder_id=%d",
              folderName != nullptr ? folderName : "", 0);
  return 0;
}

// Reports a single fixed Inbox. On 1 the caller owns *out and returns it through
// smldsEmailAdapterFreeSyncFolderInfo; on 0, for a null argument or a failed allocation, *out is
// untouched.
int32_t smldsEmailAdapterGetSyncFolderInfo(tEmailFolderInfo **out) {
  tncLogText("smldsEmailAdapterGetSyncFolderInfo");
  if (out == nullptr) return 0;
  auto *info = static_cast<tEmailFolderInfo *>(tncMemAlloc(sizeof(tEmailFolderInfo)));
  auto *folder = static_cast<tEmailFolder *>(tncMemAlloc(sizeof(tEmailFolder)));
  // Both allocations are tested together, so that the one that succeeded is released when the
  // other failed.
  if (info == nullptr || folder == nullptr) {
    tncMemFree(info);
    tncMemFree(folder);
    return 0;
  }
  strcpy(folder->name, "Inbox");
  folder->acl = 24;  // R and M
  folder->kind = 4;  // received
  folder->modifiedSet = 1;
  strcpy(folder->modified, "20080101T00000Z");
  info->count = 1;
  info->folders = folder;
  *out = info;
  return 1;
}

void smldsEmailAdapterFreeSyncFolderInfo(tEmailFolderInfo *info) {
  if (info == nullptr) return;
  tncMemFree(info->folders);
  tncMemFree(info);
}

int32_t email_get_empty_email_index() {
  return 0;
}

tMailData *email_get_email(int32_t) {
  return nullptr;
}

// Returns 0 when the item was processed, 6 when its XML cannot be decoded and 2 when memory runs
// out. A MIME parse failure is only logged and does not change the result.
int32_t smldsEmailAdapterAddMail(char *itemXml, int32_t *luid) {
  tncLogText("smldsEmailAdapterAddMail");
  TncXmlDecodeTag table[SMLDS_EMAIL_TAG_ROWS];
  // Each value row passes the address of its static slot, so the decoder's results land in
  // g_tTagTableEmail; tag rows pass null.
  for (uint32_t i = 0; i < SMLDS_EMAIL_TAG_ROWS; ++i)
    table[i] = {
        g_tTagTableEmail[i].name, g_tTagTableEmail[i].type,
        g_tTagTableEmail[i].type > TNC_XML_TYPE_END_TAG ? &g_tTagTableEmail[i].value : nullptr};
  clearTable();
  // A decode that fails midway may already have filled some slots, hence the clearing on this path
  // too.
  if (!tncXmlDecoderDecode(itemXml, table)) {
    clearTable();
    return 6;
  }
  auto *email = static_cast<tEmailData *>(tncMemAlloc(sizeof(tEmailData)));
  if (email == nullptr) {
    clearTable();
    return 2;
  }
  email->read = takeFlag(kRead);
  email->forwarded = takeFlag(kForwarded);
  email->replied = takeFlag(kReplied);
  copyTime(kReceived, &email->received);
  copyTime(kCreated, &email->created);
  copyTime(kModified, &email->modified);
  email->deleted = takeFlag(kDeleted);
  email->flagged = takeFlag(kFlagged);
  auto *item = static_cast<TncXmlBytes *>(g_tTagTableEmail[kItem].value);
  if (item != nullptr) {
    email->item.text = static_cast<char *>(tncMemAlloc(item->length + 1));
    if (email->item.text == nullptr) {
      clearTable();
      smldsEmailAdapterFreeEmailData(email);
      return 2;
    }
    memcpy(email->item.text, item->bytes, item->length);
    email->item.length = item->length;
  }
  clearTable();
  tMailData *mail = nullptr;
  if (smldsEmailParseMime(email->item.text != nullptr ? email->item.text : "", &mail) !=
      SMLDS_EMAIL_PARSE_OK)
    tncLogText(" smldsEmailParseMime() return failed!! ");
  int32_t index = email_get_empty_email_index();
  tncLogPrint("email_get_empty_email_index  nPimDBLuid=%d", static_cast<int>(index));
  if (luid != nullptr) *luid = index;
  smldsEmailAdapterFreeMailData(mail);
  smldsEmailAdapterFreeEmailData(email);
  return 0;
}

int32_t smldsEmailAdapterGetMail(int32_t id, char **out) {
  tncLogText("smldsEmailAdapterGetMail");
  tMailData *mail = email_get_email(id);
  if (mail == nullptr) {
    tncLogText("smldsEmailAdapterGetMail : ptMail == NULL");
    return 2;
  }
  tEmailData *email = nullptr;
  if (!smldsEmailAdapterConvertMailDataToAppEmail(mail, &email)) {
    smldsEmailAdapterFreeMailData(mail);
    return 2;
  }
  static const char kOne[] = "1";
  // The item and the values below borrow from email, so email may be freed only after the encoder
  // has run.
  TncXmlBytes item = {email->item.length, reinterpret_cast<uint8_t *>(email->item.text)};
  const void *values[SMLDS_EMAIL_TAG_ROWS] = {kOne,
                                              email->read,
                                              email->forwarded,
                                              email->replied,
                                              &email->received,
                                              &email->created,
                                              &email->modified,
                                              email->deleted,
                                              email->flagged,
                                              &item,
                                              kOne,
                                              nullptr};
  TncXmlEncodeTag table[SMLDS_EMAIL_TAG_ROWS];
  for (uint32_t i = 0; i < SMLDS_EMAIL_TAG_ROWS; ++i)
    table[i] = {g_tTagTableEmail[i].name, g_tTagTableEmail[i].type, values[i]};
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  int32_t rc = tncXmlEncoderEncode(&bytes, &length, table) ? 0 : 2;
  // The encoded bytes pass to the caller, or are freed here when nobody asked for them.
  if (out != nullptr) {
    *out = reinterpret_cast<char *>(bytes);
  } else {
    tncMemFree(bytes);
  }
  smldsEmailAdapterFreeEmailData(email);
  smldsEmailAdapterFreeMailData(mail);
  return rc;
}

int32_t smldsEmailAdapterConvertMailDataToAppEmail(const tMailData *mail, tEmailData **email) {
  tncLogText("smldsEmailAdapterConvertMailDataToAppEmail");
  if (mail == nullptr || email == nullptr) return 0;
  auto *e = static_cast<tEmailData *>(tncMemAlloc(sizeof(tEmailData)));
  if (e == nullptr) return 0;
  e->read = newFlag(mail->read);
  e->forwarded = newFlag(mail->forwarded);
  e->replied = newFlag(mail->replied);
  e->deleted = newFlag(mail->deleted);
  e->flagged = newFlag(mail->flagged);
  TncGlobalTime date = {};
  // The mail has one date text, tried first as a mail date and then as a general time string; the
  // result serves as received, created and modified time.
  if (!smldsEmailParseDate(mail->date, &date)) tncTimeParseString(mail->date, &date);
  e->received = date;
  e->created = date;
  e->modified = date;
  char *text = nullptr;
  int32_t n = smldsEmailComposeBody(mail, &text);
  // A mail without a recipient makes smldsEmailComposeBody return -3. The record is then handed
  // out without item text and the conversion still returns 1. On success the text belongs to the
  // record.
  if (n >= 0 && text != nullptr) {
    e->item.text = text;
    e->item.length = static_cast<uint32_t>(n);
  }
  *email = e;
  return 1;
}

int32_t smldsEmailAdapterFreeMailData(tMailData *mail) {
  tncLogText("smldsEmailAdapterFreeMailData");
  if (mail == nullptr) return 0;
  smldsEmailFreeMailData(mail);
  return 1;
}

int32_t smldsEmailAdapterFreeEmailData(tEmailData *email) {
  tncLogText("smldsEmailAdapterFreeEmailData");
  if (email == nullptr) return 0;
  int32_t *flags[] = {email->read, email->forwarded, email->replied, email->deleted,
                      email->flagged};
  for (int32_t *f : flags) tncMemFree(f);
  tncMemFree(email->item.text);
  tncMemFree(email);
  return 1;
}
