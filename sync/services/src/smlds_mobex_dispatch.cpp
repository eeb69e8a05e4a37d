// The m-obex PUT and GET dispatchers: the first family whose prefix begins
// the Type (ASCII case ignored) is the only one tried, and within it the
// first operation equal to the whole Type runs.
#include <string.h>

#include "smlds_mobex_internal.h"
#include "smlds_obex_services.h"
#include "tnc_log.h"
#include "tnc_str.h"

namespace {

struct Request {
  TncDataBuffer *body;
  TncDataBuffer *appParams;
  TncDataBuffer *replyBody;
  TncDataBuffer *replyAppParams;
};

// An operation: a handler, a load with its backup flag, or the failure form
// of a family that is not served yet.
struct Operation {
  const char *type;
  tMobexHandler handler;
  void (*load)(TncDataBuffer *, TncDataBuffer *, TncDataBuffer *, TncDataBuffer *, int32_t);
  int32_t backup;
  tMobexFailureForm failure;
};

struct Family {
  const char *prefix;  // NULL: the single exact Type of its only operation
  const Operation *operations;
  size_t count;
  const char *logLine;  // logged when the family matches, or NULL
};

#define OP(type, handler)                        \
  Operation {                                    \
    type, handler, nullptr, 0, MOBEX_FAIL_STATUS \
  }
#define LOAD(type, load, backup)                   \
  Operation {                                      \
    type, nullptr, load, backup, MOBEX_FAIL_STATUS \
  }
#define LATER(type, form)           \
  Operation {                       \
    type, nullptr, nullptr, 0, form \
  }
#define FAMILY(prefix, ops, log)                 \
  Family {                                       \
    prefix, ops, sizeof ops / sizeof ops[0], log \
  }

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
    LATER("m-obex/security/auth_pass", MOBEX_FAIL_STATUS),
    LATER("m-obex/security/confirmcertkey", MOBEX_FAIL_STATUS),
};
const Operation kPutFs[] = {
    LATER("m-obex/fs/file_copy", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/file_move", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/file_delete", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/file_rename", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/file_write", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/folder_copy", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/folder_move", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/folder_delete", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/folder_rename", MOBEX_FAIL_FILE_PUT),
    LATER("m-obex/fs/folder_create", MOBEX_FAIL_FILE_PUT),
};
const Operation kPutMms[] = {
    LATER("m-obex/mms/msgchif", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/msgwrite", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/msgsend", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/msgdel", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/transctrl", MOBEX_FAIL_ERROR_TEXT),
};
const Operation kPutSms[] = {
    LATER("m-obex/sms/create", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/modify", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/delete", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/set_read", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/send", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/send_again", MOBEX_FAIL_ERROR_TEXT),
};
const Operation kPutBackup[] = {
    LATER("m-obex/system/backup/ready", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/backup/finish", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/backup/cancel", MOBEX_FAIL_STATUS),
};
const Operation kPutRestore[] = {
    LATER("m-obex/system/restore/ready", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/finish", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/cancel", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/start", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/check", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/contacts/ready", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/contacts/group/save", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/contacts/save", MOBEX_FAIL_STATUS),
    LATER("m-obex/system/restore/contacts/finish", MOBEX_FAIL_STATUS),
};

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
    LATER("m-obex/security/privacylock", MOBEX_FAIL_STATUS),
    LATER("m-obex/security/fdnmode", MOBEX_FAIL_STATUS),
    LATER("m-obex/security/certkey", MOBEX_FAIL_STATUS),
};
const Operation kGetRestore[] = {
    LATER("m-obex/system/restore/start", MOBEX_FAIL_STATUS),
};
const Operation kGetFsPrivacyLock[] = {
    LATER("m-obex/fs/privacy_lock", MOBEX_FAIL_FILE_GET),
};
const Operation kGetFs[] = {
    LATER("m-obex/fs/info", MOBEX_FAIL_FILE_GET),
    LATER("m-obex/fs/mem_size", MOBEX_FAIL_FILE_GET),
    LATER("m-obex/fs/file_listing", MOBEX_FAIL_FILE_GET),
    LATER("m-obex/fs/file_read", MOBEX_FAIL_FILE_GET),
    LATER("m-obex/fs/folder_listing", MOBEX_FAIL_FILE_GET),
};
const Operation kGetMms[] = {
    LATER("m-obex/mms/info", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/hdrinfo", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/hdrlist", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/mms/msgread", MOBEX_FAIL_ERROR_TEXT),
};
const Operation kGetSms[] = {
    LATER("m-obex/sms/info", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/count", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/load", MOBEX_FAIL_ERROR_TEXT),
    LATER("m-obex/sms/get_sent", MOBEX_FAIL_ERROR_TEXT),
};
const Operation kGetProfile[] = {
    LATER("m-obex/profile/read", MOBEX_FAIL_STATUS),
};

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

bool familyMatches(const Family &f, const char *type) {
  if (!f.prefix) return tncStrICmp(type, f.operations[0].type) == 0;
  return tncStrNICmp(type, f.prefix, static_cast<uint32_t>(strlen(f.prefix))) == 0;
}

// Runs the chosen operation of the first matching family; the operation or
// NULL when none was chosen.
const Operation *dispatch(const Family *chain, size_t n, const char *type, const Request &r) {
  for (size_t i = 0; i < n; ++i) {
    const Family &f = chain[i];
    if (!familyMatches(f, type)) continue;
    if (f.logLine) tncLogPrint(f.logLine, type);
    for (size_t k = 0; k < f.count; ++k) {
      const Operation &op = f.operations[k];
      if (tncStrICmp(type, op.type) != 0) continue;
      if (op.handler)
        op.handler(r.body, r.appParams, r.replyBody, r.replyAppParams);
      else if (op.load)
        op.load(r.body, r.appParams, r.replyBody, r.replyAppParams, op.backup);
      else
        smldsMObexAnswerFailure(op.failure, r.replyBody, r.replyAppParams);
      return &op;
    }
    return nullptr;
  }
  return nullptr;
}

void emptyReply(TncDataBuffer *replyBody) {
  uint32_t n = tncBufferGetLength(replyBody);
  if (!n) return;
  tncLogPrint("ERROR: sendbuffer not null(size=%u)", n);
  tncBufferReset(replyBody);
}

bool isType(const char *type, const char *name) {
  return type && tncStrICmp(type, name) == 0;
}

}  // namespace

int smldsMObexHandlerPut(uint32_t state, const char *szHeadType, const char *, TncDataBuffer *body,
                         TncDataBuffer *appParams, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams) {
  if (!szHeadType) return 0;
  tncLogPrint("smldsMObexHandlerPut szHeadType=%s", szHeadType);
  emptyReply(replyBody);
  if (isType(szHeadType, "m-obex/fs/file_write")) g_bMObexUploadInProgress = state == 2;
  Request r = {body, appParams, replyBody, replyAppParams};
  dispatch(kPutChain, sizeof kPutChain / sizeof kPutChain[0], szHeadType, r);
  dispatch(kPutSystemChain, sizeof kPutSystemChain / sizeof kPutSystemChain[0], szHeadType, r);
  return 1;
}

int smldsMObexHandlerGet(const char *szHeadType, const char *, TncDataBuffer *body,
                         TncDataBuffer *appParams, uint32_t *total, TncDataBuffer *replyBody,
                         TncDataBuffer *replyAppParams) {
  if (!szHeadType) return 0;
  tncLogPrint("smldsMObexHandlerGet szHeadType=%s", szHeadType);
  emptyReply(replyBody);
  Request r = {body, appParams, replyBody, replyAppParams};
  dispatch(kGetChain, sizeof kGetChain / sizeof kGetChain[0], szHeadType, r);
  if (total) *total = tncBufferGetLength(replyBody);
  return 1;
}

int smldsMObexHandlerAbout(const char *szHeadType, const char *szHeadName) {
  if (!szHeadType) return 1;
  tncLogPrint("smldsMObexHandlerAbout szHeadType=%s", szHeadType);
  if (isType(szHeadType, "m-obex/fs/file_write") && g_bMObexUploadInProgress) {
    smldsMObexUploadAbandon(szHeadName);
    g_bMObexUploadInProgress = 0;
  }
  return 1;
}

int smldsMObexHandlerDisconnect(const char *szHeadType, const char *szHeadName) {
  if (!szHeadType) return 1;
  tncLogPrint("smldsMObexHandlerDisconnect szHeadType=%s", szHeadType);
  if (isType(szHeadType, "m-obex/contacts/load")) smldsMObexListingDrop(MOBEX_LISTING(ContactLoad));
  if (isType(szHeadType, "m-obex/group/load")) smldsMObexListingDrop(MOBEX_LISTING(GroupLoad));
  if (isType(szHeadType, "m-obex/account/load")) smldsMObexListingDrop(MOBEX_LISTING(AccountLoad));
  if (isType(szHeadType, "m-obex/calendar/load"))
    smldsMObexListingDrop(MOBEX_LISTING(CalendarLoad));
  if (isType(szHeadType, "m-obex/fs/file_write") && g_bMObexUploadInProgress) {
    smldsMObexUploadAbandon(szHeadName);
    g_bMObexUploadInProgress = 0;
  }
  smldsMObexHandlerDBEnd();
  return 1;
}

int smldsMObexHandlerDBStart() {
  smldsPimAdapterPhonebookDBStart();
  smldsPimAdapterCalendarDBStart();
  smldsPimAdapterMemoDBStart();
  smldsMObexOtherStoresStart();
  return 1;
}

int smldsMObexHandlerDBEnd() {
  tncLogText("smldsMObexHandlerDBEnd");
  smldsPimAdapterPhonebookDBEnd();
  smldsPimAdapterCalendarDBEnd();
  smldsPimAdapterMemoDBEnd();
  smldsMObexOtherStoresEnd();
  return 0;
}
