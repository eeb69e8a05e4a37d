// Shared pieces of the m-obex handlers: the reply encodings (status word,
// item record, tagged fields, error texts), bounded request readers, the
// result-to-status tables and the paging state of the listings.
#pragma once

#include <stdint.h>

#include "smlds_pim_adapter.h"
#include "tnc_buffer.h"

typedef uint16_t tMobexStatus;
constexpr tMobexStatus MOBEX_OK = 0;
constexpr tMobexStatus MOBEX_BAD_REQUEST = 1;
constexpr tMobexStatus MOBEX_MORE = 2;
constexpr tMobexStatus MOBEX_READ_FAIL = 3;
constexpr tMobexStatus MOBEX_NOT_FOUND = 4;
constexpr tMobexStatus MOBEX_BATCH_FULL = 6;
constexpr tMobexStatus MOBEX_WRITE_FAIL = 7;
constexpr tMobexStatus MOBEX_FULL = 15;

// Request fields read from the front of a buffer; a field the buffer does not
// hold whole is absent and reads as 0.
uint8_t smldsMObexReadU8(TncDataBuffer *buffer);
uint16_t smldsMObexReadU16(TncDataBuffer *buffer);
uint32_t smldsMObexReadU32(TncDataBuffer *buffer);
// The body's text up to its first zero byte or its end, as a new zero-ended
// block (tncMemFree); the text is consumed.
char *smldsMObexTakeText(TncDataBuffer *body);

// Reply encodings, big-endian.
void smldsMObexPutStatus(TncDataBuffer *replyAppParams, tMobexStatus status);
void smldsMObexPutU8(TncDataBuffer *buffer, uint8_t value);
void smldsMObexPutU16(TncDataBuffer *buffer, uint16_t value);
void smldsMObexPutU32(TncDataBuffer *buffer, uint32_t value);
// Item record: u32 identifier, u32 length, the text without terminator.
void smldsMObexPutItem(TncDataBuffer *buffer, int32_t id, const char *text, uint32_t length);
// "ERROR:%d" (message services) or "ERROR%d" (file services), no terminator.
void smldsMObexPutErrorText(TncDataBuffer *buffer, bool colon, int32_t code);

// Tagged fields of the message services: the front field is taken when it
// carries `tag` and the buffer holds it whole; otherwise the buffer stays as
// it is and the field is absent (0, or NULL for a text).
struct tMobexTlv {
  uint32_t tag;
  uint32_t value;
  char *text;  // type 0x01 only: the L - 2 bytes after the encoding code in a zeroed block of L
};
bool smldsMObexTlvTake(TncDataBuffer *buffer, uint32_t tag, tMobexTlv *out);
// The front field's number, or 0; its text (the caller frees it), or NULL.
uint32_t smldsMObexTlvTakeNumber(TncDataBuffer *buffer, uint32_t tag);
char *smldsMObexTlvTakeText(TncDataBuffer *buffer, uint32_t tag);
void smldsMObexTlvPutText(TncDataBuffer *buffer, uint32_t tag, const char *text);
void smldsMObexTlvPutNumber(TncDataBuffer *buffer, uint32_t tag, uint32_t value);

// Result-to-status tables, indexed by tPimResult 0..7; -1 where a table has
// no entry. A result with no entry, or outside 0..7, counts as the table's
// failure (its entry for 2) rather than as success.
typedef int8_t tMobexResultTable[8];
extern const tMobexResultTable g_mobexContactCreate, g_mobexGroupCreate, g_mobexReplace,
    g_mobexContactDelete, g_mobexCalendarDelete, g_mobexDeleteAll, g_mobexRead;
tMobexStatus smldsMObexStatusOf(const tMobexResultTable &table, tPimResult result);

// One listing's identifiers between GETs.
struct tMobexListingRecord {
  int32_t *array;
  uint32_t size;
  uint32_t cur;
};
typedef tMobexListingRecord &tMobexListing;

// The listings the m-obex services page through, one record each.
enum tMobexListingKind : uint8_t {
  MOBEX_LISTING_CONTACTS,
  MOBEX_LISTING_GROUPS,
  MOBEX_LISTING_ACCOUNTS,
  MOBEX_LISTING_CALENDAR,
  MOBEX_LISTING_CONTACTS_SYNC,
  MOBEX_LISTING_GROUPS_SYNC,
  MOBEX_LISTING_CALENDAR_SYNC,
  MOBEX_LISTING_SMS,
  MOBEX_LISTING_MMS,
  MOBEX_LISTING_COUNT
};
// Paging state, process-wide.
extern tMobexListingRecord g_atMObexListing[MOBEX_LISTING_COUNT];
inline tMobexListing smldsMObexListing(tMobexListingKind kind) {
  return g_atMObexListing[kind];
}
void smldsMObexListingDrop(tMobexListing listing);
// A new array of `count` identifiers filled by `fill`; false when it fails.
typedef tPimResult (*tMobexListFill)(int32_t *array, uint32_t capacity, uint32_t *count,
                                     void *context);
bool smldsMObexListingStart(tMobexListing listing, uint32_t count, tMobexListFill fill,
                            void *context);

// One page of item records from the cursor. `fetch` gives the item text;
// `itemMax` items at most. `bodyMax` > 0: the page ends before an item once
// the body holds that many bytes (contacts); `textMax` > 0: the page ends
// before an item whose text would bring the body past it, unless the page is
// still empty, so a listing always advances (groups, accounts).
typedef tPimResult (*tMobexFetch)(int32_t id, char **text, void *context);
struct tMobexPageRule {
  uint32_t itemMax;
  uint32_t bodyMax;
  uint32_t textMax;
};
tMobexStatus smldsMObexPage(tMobexListing listing, const tMobexPageRule &rule, tMobexFetch fetch,
                            void *context, TncDataBuffer *replyBody);
// One page of at most `idMax` u32 identifiers.
tMobexStatus smldsMObexIdPage(tMobexListing listing, uint32_t idMax, TncDataBuffer *replyBody);

// Set while a large file upload is arriving in early deliveries; only then
// do Abort and Disconnect throw the partial file away.
extern int g_bMObexUploadInProgress;

// Handlers: (request body, request parameters, reply body, reply parameters).
typedef void (*tMobexHandler)(TncDataBuffer *body, TncDataBuffer *appParams,
                              TncDataBuffer *replyBody, TncDataBuffer *replyAppParams);
#define MOBEX_HANDLER(name)                                                                  \
  void name([[maybe_unused]] TncDataBuffer *body, [[maybe_unused]] TncDataBuffer *appParams, \
            [[maybe_unused]] TncDataBuffer *replyBody,                                       \
            [[maybe_unused]] TncDataBuffer *replyAppParams)

MOBEX_HANDLER(smldsMObexHandlerContactsCreate);
MOBEX_HANDLER(smldsMObexHandlerContactsWrite);
MOBEX_HANDLER(smldsMObexHandlerContactsDelete);
MOBEX_HANDLER(smldsMObexHandlerContactsDeleteAll);
MOBEX_HANDLER(smldsMObexHandlerContactsBatchCreate);
MOBEX_HANDLER(smldsMObexHandlerContactsBatchDelete);
// The batch create; with `noneWithoutCommand` a count of 0 answers u32 0 and
// status 0 without asking the provider (the restore's contacts save).
void smldsMObexBatchCreate(TncDataBuffer *body, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                           TncDataBuffer *replyAppParams, bool noneWithoutCommand);
MOBEX_HANDLER(smldsMObexHandlerContactsSyncSetID);
MOBEX_HANDLER(smldsMObexHandlerContactsSession);
MOBEX_HANDLER(smldsMObexHandlerContactsInfo);
MOBEX_HANDLER(smldsMObexHandlerContactsCount);
MOBEX_HANDLER(smldsMObexHandlerContactsRead);
MOBEX_HANDLER(smldsMObexHandlerContactsSyncGetID);
MOBEX_HANDLER(smldsMObexHandlerContactsSyncCount);
MOBEX_HANDLER(smldsMObexHandlerContactsSyncLoad);
void smldsMObexHandlerContactsLoad(TncDataBuffer *body, TncDataBuffer *appParams,
                                   TncDataBuffer *replyBody, TncDataBuffer *replyAppParams,
                                   int32_t backup);
MOBEX_HANDLER(smldsMObexHandlerGroupCreate);
MOBEX_HANDLER(smldsMObexHandlerGroupWrite);
MOBEX_HANDLER(smldsMObexHandlerGroupDelete);
MOBEX_HANDLER(smldsMObexHandlerGroupInfo);
MOBEX_HANDLER(smldsMObexHandlerGroupCount);
MOBEX_HANDLER(smldsMObexHandlerGroupRead);
void smldsMObexHandlerGroupLoad(TncDataBuffer *body, TncDataBuffer *appParams,
                                TncDataBuffer *replyBody, TncDataBuffer *replyAppParams,
                                int32_t backup);
MOBEX_HANDLER(smldsMObexHandlerAccountCount);
MOBEX_HANDLER(smldsMObexHandlerAccountLoad);
MOBEX_HANDLER(smldsMObexHandlerCalendarCreate);
MOBEX_HANDLER(smldsMObexHandlerCalendarWrite);
MOBEX_HANDLER(smldsMObexHandlerCalendarDelete);
MOBEX_HANDLER(smldsMObexHandlerCalendarDeleteAll);
MOBEX_HANDLER(smldsMObexHandlerCalendarSyncSetID);
MOBEX_HANDLER(smldsMObexHandlerCalendarInfo);
MOBEX_HANDLER(smldsMObexHandlerCalendarCount);
MOBEX_HANDLER(smldsMObexHandlerCalendarLoad);
MOBEX_HANDLER(smldsMObexHandlerCalendarRead);
MOBEX_HANDLER(smldsMObexHandlerCalendarSyncGetID);
MOBEX_HANDLER(smldsMObexHandlerCalendarSyncCount);
MOBEX_HANDLER(smldsMObexHandlerCalendarSyncLoad);

// The request as the file, profile and security handlers take it.
constexpr uint32_t MOBEX_GET_NEW = 1;   // a GET that asks for a new reply
constexpr uint32_t MOBEX_GET_MORE = 2;  // more of the reply being sent
struct tMobexRequest {
  uint32_t state;    // PUT: 3 complete, 2 early part of an upload; GET: MOBEX_GET_*
  const char *name;  // the Name as an 8-bit path; NULL when none came or it cannot be read
  TncDataBuffer *body;
  TncDataBuffer *appParams;
  TncDataBuffer *replyBody;
  TncDataBuffer *replyAppParams;
  uint32_t *total;  // GET: the length to announce (handlers that set their own)
};
typedef void (*tMobexRequestHandler)(const tMobexRequest &request);
#define MOBEX_REQUEST_HANDLER(name) void name(const tMobexRequest &r)

MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderCreate);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileDelete);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderDelete);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileCopy);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileMove);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileRename);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderCopy);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderMove);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderRename);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileWrite);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileInfo);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileMemSize);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileFolderListing);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileListing);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFileRead);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerFsPrivacylock);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerProfileRead);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSecurityPrivacylock);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSecurityFdnMode);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSecurityCertKey);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSecurityConfirmCertKey);
MOBEX_REQUEST_HANDLER(smldsMObexHandlerSecurityAuthPass);

// The provider's privacy-lock flags in the PC's bit order.
uint16_t smldsMObexPrivacyLockToPc(uint16_t flags);

// Read state of file_read and profile/read.
extern uint32_t g_nFileOffset;
extern char *g_szProfileReadFileName;
// Abort or Disconnect of a read: the offset back to 0 (and the profile
// file's name dropped).
void smldsMObexFileReadEnd(bool profile);

// The failure form of a family, answered when a request body was too large to keep.
enum tMobexFailureForm {
  MOBEX_FAIL_STATUS,      // status word 1
  MOBEX_FAIL_ERROR_TEXT,  // "ERROR:1" in the reply parameters
  MOBEX_FAIL_FILE_PUT,    // "FAIL" in the reply body
  MOBEX_FAIL_FILE_GET,    // "ERROR1" in the reply parameters
};
void smldsMObexAnswerFailure(tMobexFailureForm form, TncDataBuffer *replyBody,
                             TncDataBuffer *replyAppParams);
// Store life cycle of the families beside the PIM stores (file; SMS and MMS
// once served), and the clean-up of an upload cut short.
void smldsMObexOtherStoresStart();
void smldsMObexOtherStoresEnd();
void smldsMObexUploadAbandon(const char *szHeadName);
