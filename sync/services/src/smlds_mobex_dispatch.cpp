// The m-obex PUT and GET dispatchers: the first family whose prefix begins
// the Type (ASCII case ignored) is the only one tried, and within it the
// first operation equal to the whole Type runs.
#include <string.h>

#include "smlds_file_path.h"
#include "smlds_mobex_backup.h"
#include "smlds_mobex_internal.h"
#include "smlds_mobex_message.h"
#include "smlds_obex_services.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// An operation: a handler of one of three shapes (the four buffers; a load
// with its backup flag; the whole request) and the failure form of its
// family, which answers a PUT whose body was too large to keep.
struct Operation {
  // Compared as a whole with the request's Type, ignoring ASCII case; no part of it is a pattern.
  const char *type;
  // The macros below set one of handler, load and request and leave the other two NULL. run tests
  // them in that order, so an entry with two of them set would use the first.
  tMobexHandler handler;
  void (*load)(TncDataBuffer *, TncDataBuffer *, TncDataBuffer *, TncDataBuffer *, int32_t);
  // Passed as the last argument of load, which lets one load function serve both the plain and the
  // backup Type.
  int32_t backup;
  tMobexRequestHandler request;
  bool ownLength;  // GET: the handler sets the length to announce
  tMobexFailureForm failure;
};

// A group of operations reached through a shared prefix. Once a family matches, the search ends
// inside it, so an operation placed in the wrong family cannot be found.
struct Family {
  const char *prefix;  // NULL: the single exact Type of its only operation
  const Operation *operations;
  // Worked out by FAMILY from the array, so a new table entry is counted without further change.
  size_t count;
  const char *logLine;  // logged when the family matches, or NULL
};

// These macros fill Operation by position. A member added to or moved within the struct has to be
// added or moved in all five of them, or the values land in the wrong members.
#define OP(type, handler)                                        \
  Operation {                                                    \
    type, handler, nullptr, 0, nullptr, false, MOBEX_FAIL_STATUS \
  }
#define LOAD(type, load, backup)                                   \
  Operation {                                                      \
    type, nullptr, load, backup, nullptr, false, MOBEX_FAIL_STATUS \
  }
#define REQ(type, handler, form)                    \
  Operation {                                       \
    type, nullptr, nullptr, 0, handler, false, form \
  }
// Differs from REQ in ownLength alone: the GET dispatcher then reports the length the handler
// stores, not the size of the reply buffer.
#define REQ_OWN_LENGTH(type, handler, form)        \
  Operation {                                      \
    type, nullptr, nullptr, 0, handler, true, form \
  }
// Same four-buffer handler shape as OP, but a body that was cut is answered with an error text
// instead of a status.
#define MSG(type, handler)                                           \
  Operation {                                                        \
    type, handler, nullptr, 0, nullptr, false, MOBEX_FAIL_ERROR_TEXT \
  }
// The sizeof division needs ops to be a real array; given a pointer it would compile and yield a
// wrong count.
#define FAMILY(prefix, ops, log)                 \
  Family {                                       \
    prefix, ops, sizeof ops / sizeof ops[0], log \
  }

// start_session and end_session share one handler. This form passes the four buffers and not the
// Type, so the handler cannot tell the two apart by the Type.
const Operation kPutContacts[] = {
    OP("m-obex/contacts/create", smldsMObexHandlerContactsCreate),
    OP("m-obex/contacts/write", smldsMObexHandlerContactsWrite),
    OP("m-obex/contacts/delete", smldsMObexHandlerContactsDelete),
    OP("m-obex/contacts/deleteall", smldsMObexHandlerContactsDeleteAll),
    OP("m-obex/contacts/batch_create", smldsMObexHandlerContactsBatchCreate),
    OP("m-obex/contacts/batch_delete", smldsMObexHandlerContactsBatchDelete),
    OP("m-obex/contacts/sync/setid", smldsMObexHandlerContactsSyncSetID),
    OP("m-obex/contacts/start_session", smldsMObexHandlerContactsSession),
    OP("m-obex/contacts/end_session", smldsMObexHandlerContactsSession),
};
const Operation kPutGroup[] = {
    OP("m-obex/group/create", smldsMObexHandlerGroupCreate),
    OP("m-obex/group/write", smldsMObexHandlerGroupWrite),
    OP("m-obex/group/delete", smldsMObexHandlerGroupDelete),
};
const Operation kPutCalendar[] = {
    OP("m-obex/calendar/create", smldsMObexHandlerCalendarCreate),
    OP("m-obex/calendar/write", smldsMObexHandlerCalendarWrite),
    OP("m-obex/calendar/delete", smldsMObexHandlerCalendarDelete),
    OP("m-obex/calendar/deleteall", smldsMObexHandlerCalendarDeleteAll),
    OP("m-obex/calendar/sync/setid", smldsMObexHandlerCalendarSyncSetID),
};
const Operation kPutSecurity[] = {
    REQ("m-obex/security/auth_pass", smldsMObexHandlerSecurityAuthPass, MOBEX_FAIL_STATUS),
    REQ("m-obex/security/confirmcertkey", smldsMObexHandlerSecurityConfirmCertKey,
        MOBEX_FAIL_STATUS),
};
// All of these take the whole request, since they need the decoded Name or, for file_write, the
// state as well. file_write has a failure form different from that of its neighbours.
const Operation kPutFs[] = {
    REQ("m-obex/fs/file_copy", smldsMObexHandlerFileCopy, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/file_move", smldsMObexHandlerFileMove, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/file_delete", smldsMObexHandlerFileDelete, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/file_rename", smldsMObexHandlerFileRename, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/file_write", smldsMObexHandlerFileWrite, MOBEX_FAIL_FILE_GET),
    REQ("m-obex/fs/folder_copy", smldsMObexHandlerFileFolderCopy, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/folder_move", smldsMObexHandlerFileFolderMove, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/folder_delete", smldsMObexHandlerFileFolderDelete, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/folder_rename", smldsMObexHandlerFileFolderRename, MOBEX_FAIL_FILE_PUT),
    REQ("m-obex/fs/folder_create", smldsMObexHandlerFileFolderCreate, MOBEX_FAIL_FILE_PUT),
};
// The two forms mix here: msgwrite and msgsend receive the whole request, the rest just the four
// buffers. Both fail with an error text.
const Operation kPutMms[] = {
    MSG("m-obex/mms/msgchif", smldsMObexHandlerMmsMsgCHIF),
    REQ("m-obex/mms/msgwrite", smldsMObexHandlerMmsMsgWrite, MOBEX_FAIL_ERROR_TEXT),
    REQ("m-obex/mms/msgsend", smldsMObexHandlerMmsMsgSend, MOBEX_FAIL_ERROR_TEXT),
    MSG("m-obex/mms/msgdel", smldsMObexHandlerMmsMsgDelete),
    MSG("m-obex/mms/transctrl", smldsMObexHandlerMmsTransCtrl),
};
const Operation kPutSms[] = {
    MSG("m-obex/sms/create", smldsMObexHandlerSmsCreate),
    MSG("m-obex/sms/modify", smldsMObexHandlerSmsModify),
    MSG("m-obex/sms/delete", smldsMObexHandlerSmsDelete),
    MSG("m-obex/sms/set_read", smldsMObexHandlerSmsDelete),
    MSG("m-obex/sms/send", smldsMObexHandlerSmsSend),
    MSG("m-obex/sms/send_again", smldsMObexHandlerSmsSendAgain),
};
const Operation kPutBackup[] = {
    OP("m-obex/system/backup/ready", smldsMObexHandlerBackupReady),
    OP("m-obex/system/backup/finish", smldsMObexHandlerBackupFinish),
    OP("m-obex/system/backup/cancel", smldsMObexHandlerBackupCancel),
};
// Nested Types such as restore/contacts/save sit in the same table because the family prefix
// covers them too. The match is on the whole Type, so restore/ready and restore/contacts/ready do
// not collide and their order is free.
const Operation kPutRestore[] = {
    OP("m-obex/system/restore/ready", smldsMObexHandlerRestoreReady),
    OP("m-obex/system/restore/finish", smldsMObexHandlerRestoreFinish),
    OP("m-obex/system/restore/cancel", smldsMObexHandlerRestoreCancel),
    OP("m-obex/system/restore/start", smldsMObexHandlerRestoreStart),
    OP("m-obex/system/restore/check", smldsMObexHandlerRestoreCheck),
    OP("m-obex/system/restore/contacts/ready", smldsMObexHandlerRestoreContactsReady),
    OP("m-obex/system/restore/contacts/group/save", smldsMObexHandlerRestoreGroupSave),
    OP("m-obex/system/restore/contacts/save", smldsMObexHandlerRestoreContactsSave),
    OP("m-obex/system/restore/contacts/finish", smldsMObexHandlerRestoreContactsFinish),
};

// No prefix here begins another one, so the order of these families does not change which of them
// is chosen. A new family whose prefix extends an existing one has to come before it.
const Family kPutChain[] = {
    FAMILY("m-obex/contacts", kPutContacts, nullptr),
    FAMILY("m-obex/group", kPutGroup, nullptr),
    FAMILY("m-obex/calendar", kPutCalendar, nullptr),
    FAMILY("m-obex/security", kPutSecurity, "szHeadType: %s"),
    FAMILY("m-obex/fs", kPutFs, nullptr),
    FAMILY("m-obex/mms", kPutMms, nullptr),
    FAMILY("m-obex/sms", kPutSms, nullptr),
};
// Tried after the chain above, whatever it matched; no Type matches both.
const Family kPutSystemChain[] = {
    FAMILY("m-obex/system/backup", kPutBackup, nullptr),
    FAMILY("m-obex/system/restore", kPutRestore, nullptr),
};

const Operation kGetContacts[] = {
    OP("m-obex/contacts/info", smldsMObexHandlerContactsInfo),
    OP("m-obex/contacts/count", smldsMObexHandlerContactsCount),
    LOAD("m-obex/contacts/load", smldsMObexHandlerContactsLoad, 0),
    OP("m-obex/contacts/read", smldsMObexHandlerContactsRead),
    OP("m-obex/contacts/sync/getid", smldsMObexHandlerContactsSyncGetID),
    OP("m-obex/contacts/sync/count", smldsMObexHandlerContactsSyncCount),
    OP("m-obex/contacts/sync/load", smldsMObexHandlerContactsSyncLoad),
};
// Reuses the load functions of contacts and groups with the backup flag at 1, where the plain
// Types pass 0.
const Operation kGetBackupContacts[] = {
    LOAD("m-obex/system/backup/contacts/load", smldsMObexHandlerContactsLoad, 1),
    LOAD("m-obex/system/backup/contacts/group/load", smldsMObexHandlerGroupLoad, 1),
};
const Operation kGetGroup[] = {
    OP("m-obex/group/info", smldsMObexHandlerGroupInfo),
    OP("m-obex/group/count", smldsMObexHandlerGroupCount),
    LOAD("m-obex/group/load", smldsMObexHandlerGroupLoad, 0),
    OP("m-obex/group/read", smldsMObexHandlerGroupRead),
};
const Operation kGetAccount[] = {
    OP("m-obex/account/count", smldsMObexHandlerAccountCount),
    OP("m-obex/account/load", smldsMObexHandlerAccountLoad),
};
const Operation kGetCalendar[] = {
    OP("m-obex/calendar/info", smldsMObexHandlerCalendarInfo),
    OP("m-obex/calendar/count", smldsMObexHandlerCalendarCount),
    OP("m-obex/calendar/load", smldsMObexHandlerCalendarLoad),
    OP("m-obex/calendar/read", smldsMObexHandlerCalendarRead),
    OP("m-obex/calendar/sync/getid", smldsMObexHandlerCalendarSyncGetID),
    OP("m-obex/calendar/sync/count", smldsMObexHandlerCalendarSyncCount),
    OP("m-obex/calendar/sync/load", smldsMObexHandlerCalendarSyncLoad),
};
const Operation kGetSecurity[] = {
    REQ("m-obex/security/privacylock", smldsMObexHandlerSecurityPrivacylock, MOBEX_FAIL_STATUS),
    REQ("m-obex/security/fdnmode", smldsMObexHandlerSecurityFdnMode, MOBEX_FAIL_STATUS),
    REQ("m-obex/security/certkey", smldsMObexHandlerSecurityCertKey, MOBEX_FAIL_STATUS),
};
// restore/start is served on GET as well as on PUT, by the same handler.
const Operation kGetRestore[] = {
    OP("m-obex/system/restore/start", smldsMObexHandlerRestoreStart),
};
const Operation kGetFsPrivacyLock[] = {
    REQ("m-obex/fs/privacy_lock", smldsMObexHandlerFsPrivacylock, MOBEX_FAIL_FILE_GET),
};
// file_read alone sets its own length here; for the others the announced length is what lies in
// the reply buffer.
const Operation kGetFs[] = {
    REQ("m-obex/fs/info", smldsMObexHandlerFileInfo, MOBEX_FAIL_FILE_GET),
    REQ("m-obex/fs/mem_size", smldsMObexHandlerFileMemSize, MOBEX_FAIL_FILE_GET),
    REQ("m-obex/fs/file_listing", smldsMObexHandlerFileListing, MOBEX_FAIL_FILE_GET),
    REQ_OWN_LENGTH("m-obex/fs/file_read", smldsMObexHandlerFileRead, MOBEX_FAIL_FILE_GET),
    REQ("m-obex/fs/folder_listing", smldsMObexHandlerFileFolderListing, MOBEX_FAIL_FILE_GET),
};
const Operation kGetMms[] = {
    MSG("m-obex/mms/info", smldsMObexHandlerMmsInfo),
    MSG("m-obex/mms/hdrinfo", smldsMObexHandlerMmsHdrInfo),
    REQ_OWN_LENGTH("m-obex/mms/hdrlist", smldsMObexHandlerMmsHdrList, MOBEX_FAIL_ERROR_TEXT),
    REQ_OWN_LENGTH("m-obex/mms/msgread", smldsMObexHandlerMmsMsgRead, MOBEX_FAIL_ERROR_TEXT),
};
const Operation kGetSms[] = {
    MSG("m-obex/sms/info", smldsMObexHandlerSmsInfo),
    MSG("m-obex/sms/count", smldsMObexHandlerSmsCount),
    REQ_OWN_LENGTH("m-obex/sms/load", smldsMObexHandlerSmsLoad, MOBEX_FAIL_ERROR_TEXT),
    MSG("m-obex/sms/get_sent", smldsMObexHandlerSmsGetSent),
};
const Operation kGetProfile[] = {
    REQ_OWN_LENGTH("m-obex/profile/read", smldsMObexHandlerProfileRead, MOBEX_FAIL_STATUS),
};

// Order matters for fs/privacy_lock: its exact family must stand before "m-obex/fs". That prefix
// also begins the Type, and its table has no such operation, so the search would end there with
// NULL and the request would go unserved.
const Family kGetChain[] = {
    FAMILY("m-obex/contacts", kGetContacts, nullptr),
    FAMILY("m-obex/system/backup/contacts", kGetBackupContacts, nullptr),
    FAMILY("m-obex/group", kGetGroup, nullptr),
    FAMILY("m-obex/account", kGetAccount, nullptr),
    FAMILY("m-obex/calendar", kGetCalendar, nullptr),
    FAMILY("m-obex/security", kGetSecurity, nullptr),
    FAMILY("m-obex/system/restore", kGetRestore, nullptr),
    FAMILY(nullptr, kGetFsPrivacyLock, "m-obex/fs/privacy_lock"),
    FAMILY("m-obex/fs", kGetFs, nullptr),
    FAMILY("m-obex/mms", kGetMms, nullptr),
    FAMILY("m-obex/sms", kGetSms, nullptr),
    FAMILY(nullptr, kGetProfile, nullptr),
};

// A prefix match ignores what follows, so "m-obex/contactsX" selects the contacts family and then
// finds no operation in it. With a NULL prefix the whole Type must equal the first operation's, so
// such a family can serve one operation only.
bool familyMatches(const Family &f, const char *type) {
  if (!f.prefix) return tncStrICmp(type, f.operations[0].type) == 0;
  return tncStrNICmp(type, f.prefix, static_cast<uint32_t>(strlen(f.prefix))) == 0;
}

// The chosen operation of the first matching family, or NULL.
const Operation *choose(const Family *chain, size_t n, const char *type) {
  for (size_t i = 0; i < n; ++i) {
    const Family &f = chain[i];
    if (!familyMatches(f, type)) continue;
    // logLine is used as the format string with the Type as its one argument, so it may hold at
    // most a single %s.
    if (f.logLine) tncLogPrint(f.logLine, type);
    for (size_t k = 0; k < f.count; ++k)
      if (tncStrICmp(type, f.operations[k].type) == 0) return &f.operations[k];
    // Ends the search instead of trying later families; the order of a chain depends on this.
    return nullptr;
  }
  return nullptr;
}

// Runs the operation, or answers its failure form when it is not served or
// its PUT body was cut.
void run(const Operation &op, const tMobexRequest &r, bool bodyCut) {
  // The refusal applies in state 3 alone. In another state a cut body still goes to the handler.
  // GET passes false for bodyCut, so the request kind it keeps in state cannot trigger this
  // branch.
  if (bodyCut && r.state == 3) {
    tncLogPrint("ERROR : %s body too large", op.type);
    smldsMObexAnswerFailure(op.failure, r.replyBody, r.replyAppParams);
  } else if (op.handler) {
    op.handler(r.body, r.appParams, r.replyBody, r.replyAppParams);
  } else if (op.load) {
    op.load(r.body, r.appParams, r.replyBody, r.replyAppParams, op.backup);
  } else if (op.request) {
    op.request(r);
  } else {
    smldsMObexAnswerFailure(op.failure, r.replyBody, r.replyAppParams);
  }
}

// The Name decoded once for the handlers: UTF-16BE or 8-bit text (NULL when
// none came or it cannot be read).
char *decodeName(const char *szHeadName) {
  if (!szHeadName) return nullptr;
  // UTF-16BE text may hold zero bytes, so the received length is preferred over strlen. "A"
  // arrives as 00 41, for which strlen would give 0. strlen serves just when no length was
  // recorded. The result belongs to the caller, which releases it with tncMemFree.
  uint32_t n = g_tMObexRequestInfo.nameLength;
  if (n == 0) n = static_cast<uint32_t>(strlen(szHeadName));
  return smldsFsDecodeName(reinterpret_cast<const uint8_t *>(szHeadName), n);
}

// Bytes left from an earlier reply would otherwise stand in front of the new one and, on GET,
// count towards its length.
void emptyReply(TncDataBuffer *replyBody) {
  uint32_t n = tncBufferGetLength(replyBody);
  if (!n) return;
  tncLogPrint("ERROR: sendbuffer not null(size=%u)", n);
  tncBufferReset(replyBody);
}

// Accepts a NULL type and answers false, so callers need no check of their own.
bool isType(const char *type, const char *name) {
  return type && tncStrICmp(type, name) == 0;
}

// A read, write or send of an MMS.
bool isMmsTransfer(const char *type) {
  return isType(type, "m-obex/mms/msgread") || isType(type, "m-obex/mms/msgwrite") ||
         isType(type, "m-obex/mms/msgsend");
}

// An upload left unfinished by another operation is over.
void endUploadUnless(const char *type) {
  // Runs before each PUT or GET is dispatched. A further file_write keeps the upload alive, while
  // a request of another Type abandons it and clears the flag, so the abandon call is not repeated
  // for the next request.
  if (!g_bMObexUploadInProgress || isType(type, "m-obex/fs/file_write")) return;
  smldsMObexUploadAbandon(nullptr);
  g_bMObexUploadInProgress = 0;
}

}  // namespace

int smldsMObexHandlerPut(uint32_t state, const char *szHeadType, const char *szHeadName,
                         TncDataBuffer *body, TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams) {
  // 0 is returned for a missing Type alone. An unknown Type, or a handler that failed, still
  // returns 1; the outcome is in the reply buffers.
  if (!szHeadType) return 0;
  tncLogPrint("smldsMObexHandlerPut szHeadType=%s", szHeadType);
  emptyReply(replyBody);
  endUploadUnless(szHeadType);
  // State 2 marks the upload as still open, and another state, such as 3, clears the mark. This
  // happens before the handler runs, so after the last part a following request has no upload to
  // abandon.
  if (isType(szHeadType, "m-obex/fs/file_write")) g_bMObexUploadInProgress = state == 2;
  char *name = decodeName(szHeadName);
  // The last member, where a GET handler stores its own length, is NULL on PUT. A request handler
  // used on both sides must check it before writing.
  tMobexRequest r = {state, name, body, appParams, replyBody, replyAppParams, nullptr};
  bool cut = g_tMObexRequestInfo.bodyCut != 0;
  const Operation *op = choose(kPutChain, sizeof kPutChain / sizeof kPutChain[0], szHeadType);
  if (op) run(*op, r, cut);
  // The prefixes of the two chains exclude each other, so at most one of the two lookups finds an
  // operation and no request runs twice.
  op = choose(kPutSystemChain, sizeof kPutSystemChain / sizeof kPutSystemChain[0], szHeadType);
  if (op) run(*op, r, cut);
  // Freed once both chains are done, so a handler that needs the Name after it returns has to copy
  // it.
  tncMemFree(name);
  return 1;
}

int smldsMObexHandlerGet(const char *szHeadType, const char *szHeadName, TncDataBuffer *body,
                         TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams) {
  if (!szHeadType) return 0;
  tncLogPrint("smldsMObexHandlerGet szHeadType=%s", szHeadType);
  emptyReply(replyBody);
  endUploadUnless(szHeadType);
  // Anything other than MOBEX_GET_MORE counts as a new request, so handlers see just these two
  // values in state.
  uint32_t kind = g_tMObexRequestInfo.getKind == MOBEX_GET_MORE ? MOBEX_GET_MORE : MOBEX_GET_NEW;
  char *name = decodeName(szHeadName);
  // Starts at 0, so an operation with ownLength that stores nothing announces a length of 0.
  uint32_t announced = 0;
  tMobexRequest r = {kind, name, body, appParams, replyBody, replyAppParams, &announced};
  const Operation *op = choose(kGetChain, sizeof kGetChain / sizeof kGetChain[0], szHeadType);
  if (op) run(*op, r, false);
  tncMemFree(name);
  // A handler with ownLength can announce more than it has put in the buffer so far. With
  // announced at 5000 and 1000 bytes in the buffer, such an operation reports 5000 and another one
  // 1000. A NULL op takes the buffer length too.
  if (total) *total = op && op->ownLength ? announced : tncBufferGetLength(replyBody);
  return 1;
}

// Ends the unfinished transfer that belongs to the given Type and leaves the page listings and the
// stores alone. A missing Type ends nothing and still returns 1.
int smldsMObexHandlerAbout(const char *szHeadType, const char *szHeadName) {
  if (!szHeadType) return 1;
  tncLogPrint("smldsMObexHandlerAbout szHeadType=%s", szHeadType);
  // The flag check keeps an upload that is already complete or abandoned from being abandoned
  // again. The Name goes on as received, not decoded as for the handlers.
  if (isType(szHeadType, "m-obex/fs/file_write") && g_bMObexUploadInProgress) {
    smldsMObexUploadAbandon(szHeadName);
    g_bMObexUploadInProgress = 0;
  }
  // The same end function serves two Types: false stands for fs/file_read and true for
  // profile/read.
  if (isType(szHeadType, "m-obex/fs/file_read")) smldsMObexFileReadEnd(false);
  if (isType(szHeadType, "m-obex/profile/read")) smldsMObexFileReadEnd(true);
  if (isType(szHeadType, "m-obex/sms/load")) smldsMObexSmsLoadEnd();
  if (isType(szHeadType, "m-obex/mms/hdrlist")) smldsMObexMmsListEnd();
  if (isMmsTransfer(szHeadType)) smldsMObexMmsTransferEnd();
  return 1;
}

int smldsMObexHandlerDisconnect(const char *szHeadType, const char *szHeadName) {
  if (!szHeadType) return 1;
  tncLogPrint("smldsMObexHandlerDisconnect szHeadType=%s", szHeadType);
  // Unlike the abort handler, disconnect also drops the listing kept for a contacts, group,
  // account or calendar load. The comparison is exact, so just the listing of the given Type is
  // dropped here.
  if (isType(szHeadType, "m-obex/contacts/load"))
    smldsMObexListingDrop(smldsMObexListing(MOBEX_LISTING_CONTACTS));
  if (isType(szHeadType, "m-obex/group/load"))
    smldsMObexListingDrop(smldsMObexListing(MOBEX_LISTING_GROUPS));
  if (isType(szHeadType, "m-obex/account/load"))
    smldsMObexListingDrop(smldsMObexListing(MOBEX_LISTING_ACCOUNTS));
  if (isType(szHeadType, "m-obex/calendar/load"))
    smldsMObexListingDrop(smldsMObexListing(MOBEX_LISTING_CALENDAR));
  if (isType(szHeadType, "m-obex/fs/file_write") && g_bMObexUploadInProgress) {
    smldsMObexUploadAbandon(szHeadName);
    g_bMObexUploadInProgress = 0;
  }
  if (isType(szHeadType, "m-obex/fs/file_read")) smldsMObexFileReadEnd(false);
  if (isType(szHeadType, "m-obex/profile/read")) smldsMObexFileReadEnd(true);
  if (isType(szHeadType, "m-obex/sms/load")) smldsMObexSmsLoadEnd();
  if (isType(szHeadType, "m-obex/mms/hdrlist")) smldsMObexMmsListEnd();
  if (isMmsTransfer(szHeadType)) smldsMObexMmsTransferEnd();
  // Comes after the transfer and listing ends above, which therefore run while the stores are
  // still open.
  smldsMObexHandlerDBEnd();
  return 1;
}

// Returns 1 without looking at the results of the start calls. A store started here needs its
// counterpart in smldsMObexHandlerDBEnd.
int smldsMObexHandlerDBStart() {
  smldsPimAdapterPhonebookDBStart();
  smldsPimAdapterCalendarDBStart();
  smldsPimAdapterMemoDBStart();
  smldsMObexOtherStoresStart();
  return 1;
}

// Closes the stores in the order they were started and then ends the restore, which has no
// counterpart in the start function. It returns 0 where the start returns 1.
int smldsMObexHandlerDBEnd() {
  tncLogText("smldsMObexHandlerDBEnd");
  smldsPimAdapterPhonebookDBEnd();
  smldsPimAdapterCalendarDBEnd();
  smldsPimAdapterMemoDBEnd();
  smldsMObexOtherStoresEnd();
  smldsMObexRestoreEnd();
  return 0;
}
