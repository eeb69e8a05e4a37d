// The e-mail adapter: the phone-data adapter of a SyncML e-mail database.
// The phone has no mail store behind it: reading and storing are stubs,
// and nothing in the agent calls this adapter.
#pragma once

#include <stdint.h>

#include "smlds_email_mime.h"
#include "tnc_buffer.h"
#include "tnc_time.h"
#include "tns_xml_parser.h"

// One row of the e-mail item's tag table; the codec fills and reads `value`.
struct tEmailTagRow {
  const char *name;
  uint8_t type;
  void *value;
};
constexpr uint32_t SMLDS_EMAIL_TAG_ROWS = 12;
extern tEmailTagRow g_tTagTableEmail[SMLDS_EMAIL_TAG_ROWS];
extern int32_t g_bEmailDBOpen;

struct tEmailData {
  int32_t *read;
  int32_t *forwarded;
  int32_t *replied;
  int32_t *deleted;
  int32_t *flagged;
  TncGlobalTime received;
  TncGlobalTime created;
  TncGlobalTime modified;
  struct {
    uint32_t length;
    char *text;
  } item;
};

// One folder of the folder list, as the folder listing reads it.
struct tEmailFolder {
  char name[68];
  uint32_t acl;          // 0x10 R, 0x08 M, 0x04 H, 0x02 D, 0x01 C
  uint32_t kind;         // 0x01 unsent, 0x02 sent, 0x04 received
  uint32_t modifiedSet;  // the modified text is present
  char modified[24];
};
static_assert(sizeof(tEmailFolder) == 104, "folder record of 104 bytes");

struct tEmailFolderInfo {
  uint32_t count;
  tEmailFolder *folders;
};

int32_t smldsEmailAdapterDBStart();
int32_t smldsEmailAdapterDBEnd();
int32_t smldsEmailAdapterGetMaxSize();
int32_t smldsEmailAdapterGetCurrentSize();
int32_t smldsEmailAdapterExistDBId(int32_t id);
int32_t smldsEmailAdapterCheckAddDBId(int32_t index);
int32_t smldsEmailAdapterGetFolderId(const char *folderName);
int32_t smldsEmailAdapterGetSyncFolderInfo(tEmailFolderInfo **out);
void smldsEmailAdapterFreeSyncFolderInfo(tEmailFolderInfo *info);
// 0 stored (LUID in *luid), 2 failure, 6 when the item XML cannot be read.
// The XML text is split in place.
int32_t smldsEmailAdapterAddMail(char *itemXml, int32_t *luid);
int32_t smldsEmailAdapterGetMail(int32_t id, char **out);
int32_t smldsEmailAdapterConvertMailDataToAppEmail(const tMailData *mail, tEmailData **email);
int32_t smldsEmailAdapterFreeMailData(tMailData *mail);
int32_t smldsEmailAdapterFreeEmailData(tEmailData *email);

// The mail store the phone does not have.
int32_t email_get_empty_email_index();
tMailData *email_get_email(int32_t id);

// Account lookup over an account settings document.
extern char email_db_Name[64];
extern int32_t uuidstatus;
int32_t smldsEmailXmlparse(const char *text, int32_t length);
TnsXmlAnyHandler handler(TnsXmlParser *parser, int32_t event, const char *element,
                         const char *attribute, const char *value);

// Mail dates: "Tue, 2 Mar 2010 9:5:7 +0900"; the parser also reads RFC 5322
// dates. The formatter writes at most 40 bytes.
uint32_t smldsEmailFormatDate(const TncGlobalTime *t, char *out, uint32_t size);
int32_t smldsEmailParseDate(const char *text, TncGlobalTime *t);

tMailData *smldsEmailAdapterMakeTestMail();
// Whole-file reader: 0, or 1 no such file, 2 cannot open, 3 no memory,
// 4 cannot read; the text of a code.
int32_t smldsEmailReadFile(const char *path, char **out, uint32_t *length);
const char *smldsEmailReadFileError(int32_t code);
// A shared text of 2 * n blanks (n at most 500).
const char *smldsEmailIndent(int32_t n);

// m-obex e-mail folder listing over the adapter's folder list: 1, or 0
// without a list.
int32_t smldsMObexHandlerGetEmailSyncFolderList(TncDataBuffer *buffer);
void smldsMObexHandlerEncodingEmailFolder(TncDataBuffer *buffer, const tEmailFolder *folder);
