// The SyncML DS session's state: the workspace that holds everything of one
// session, the per-database record, a received item waiting to be applied, a
// sent command waiting for its Status, the static record of the running sync,
// and the tables between internal sync types and SyncML alert codes.
#pragma once

#include <stdint.h>

#include "smlds_sync_info.h"
#include "tnc_buffer.h"
#include "tnc_list.h"
#include "tnc_wbxml_decoder.h"
#include "tnc_wbxml_encoder.h"
#include "tnc_wbxml_records.h"

// Database types.
constexpr uint8_t SMLDS_DB_TYPE_CONTACTS = 1;
constexpr uint8_t SMLDS_DB_TYPE_CALENDAR = 2;
constexpr uint8_t SMLDS_DB_TYPE_TASK = 3;
constexpr uint8_t SMLDS_DB_TYPE_MEMO = 4;

// Internal sync types.
constexpr uint8_t SMLDS_SYNC_DISPLAY = 1;
// Values 2 to 7 follow the order of the SyncML alert codes 200 to 205, but 8 to 11 correspond to
// 222 to 225, so no fixed offset converts one into the other; the two alert lookups at the end do
// that.
constexpr uint8_t SMLDS_SYNC_TWO_WAY = 2;
constexpr uint8_t SMLDS_SYNC_SLOW = 3;
constexpr uint8_t SMLDS_SYNC_ONE_WAY_CLIENT = 4;
constexpr uint8_t SMLDS_SYNC_REFRESH_CLIENT = 5;
constexpr uint8_t SMLDS_SYNC_ONE_WAY_SERVER = 6;
constexpr uint8_t SMLDS_SYNC_REFRESH_SERVER = 7;
constexpr uint8_t SMLDS_SYNC_NEXT_MESSAGE = 8;
constexpr uint8_t SMLDS_SYNC_NO_END_OF_DATA = 9;
constexpr uint8_t SMLDS_SYNC_SUSPEND = 10;
constexpr uint8_t SMLDS_SYNC_RESUME = 11;

constexpr uint32_t SMLDS_USER_NAME_SIZE = 27;
constexpr uint32_t SMLDS_PASSWORD_SIZE = 92;
constexpr uint32_t SMLDS_SESSION_ID_SIZE = 65;
constexpr uint32_t SMLDS_SOURCE_URI_SIZE = 33;
constexpr uint32_t SMLDS_TARGET_URI_SIZE = 257;
constexpr uint32_t SMLDS_MSG_REF_SIZE = 34;
// Room for 17 characters and the terminator; SMLDS_EMPTY_ANCHOR takes 16 characters, so it fits
// with one byte to spare.
constexpr uint32_t SMLDS_ANCHOR_SIZE = 18;
constexpr uint32_t SMLDS_META_TYPE_SIZE = 68;
constexpr uint32_t SMLDS_CMD_ID_SIZE = 20;
constexpr uint32_t SMLDS_CMD_NAME_SIZE = 20;
constexpr uint32_t SMLDS_MAX_MSG_SIZE_OBEX = 7168;
constexpr uint32_t SMLDS_MAX_MSG_SIZE_HTTP = 5120;

// A plain object outside the workspace, so mode and progress can be read even when no workspace
// exists.
struct SmldsGlobalStaticVar {
  uint8_t syncMode;  // 0: no run in progress
  uint16_t progress;
};

struct SmldsSyncDbInfo {
  uint8_t dbType;
  uint8_t syncType;
  char *localUri;
  char *remoteUri;
  // In SyncML the server compares this with the anchor it kept from the previous session, and a
  // mismatch leads to a slow sync. The next anchor should therefore take its place only once a
  // sync has succeeded.
  char lastAnchor[SMLDS_ANCHOR_SIZE];
  char nextAnchor[SMLDS_ANCHOR_SIZE];
  char *mimeType;
  char *mimeType2;
  uint16_t freeId;
  uint16_t freeMem;
  int32_t mapTableSize;
  int32_t addCount;
  int32_t replaceCount;
  int32_t deleteCount;
  // The cursors live in the record because one database's changes can span messages: with at most
  // 50 item commands in a message, 120 adds need at least three.
  int32_t addCursor;
  int32_t replaceCursor;
  int32_t deleteCursor;
  TncWbxmlMap *pendingMap;  // borrowed: the map list owns it
  int32_t accepted;
  int32_t done;
  int32_t deviceFull;
};

struct SmldsSyncItemInfo {
  // Filled in by smldsDBAddItem for a new item. It is separate from localLuid and from the
  // server's LUID in sourceUri, so the three must not be interchanged.
  uint32_t pimDbLuid;
  int32_t targetParent;
  char *sourceParent;
  uint32_t mapIndex;
  int32_t localLuid;
  uint8_t additionType;
  uint32_t noResp;
  char metaType[SMLDS_META_TYPE_SIZE];
  uint8_t *data;  // owned, always terminated
  uint32_t dataLength;
  char *sourceUri;  // the server's LUID
  // Kept as text because the Status answering this command repeats it as its CmdRef.
  char cmdId[SMLDS_CMD_ID_SIZE];
  SmldsSyncDbInfo *dbInfo;
};

// A SyncML CmdID is unique only within its message, so msgId and cmdId together identify the
// command: CmdID 3 of message 2 is not CmdID 3 of message 3.
struct SmldsAction {
  uint16_t msgId;
  uint16_t cmdId;
  char cmdName[SMLDS_CMD_NAME_SIZE];
  SmldsSyncDbInfo *dbInfo;
  uint32_t mapIndex;
};

struct SmldsGlobalWorkSpace {
  uint8_t version;
  uint8_t headerClass;
  uint8_t alertClass;
  uint8_t syncClass;
  uint8_t itemClass;
  uint8_t state;
  uint32_t itemsPending;
  // A SyncML package may span several messages, and Final marks its last one.
  uint32_t serverFinal;
  uint32_t serverType;
  int32_t derivedMode;
  uint32_t dbEnable[SMLDS_SYNC_DB_COUNT];
  uint32_t httpFlag;
  uint32_t suspendFlag;
  uint8_t itemCmdCount;
  uint32_t largeObjectInMessage;
  char userName[SMLDS_USER_NAME_SIZE];
  char password[SMLDS_PASSWORD_SIZE];
  char sessionId[SMLDS_SESSION_ID_SIZE];
  char sourceUri[SMLDS_SOURCE_URI_SIZE];
  char targetUri[SMLDS_TARGET_URI_SIZE];
  uint16_t msgId;
  // Being 16 bits wide, it wraps to 0 after 65535.
  uint16_t cmdId;
  char msgRef[SMLDS_MSG_REF_SIZE];
  uint32_t maxMsgSize;
  TncWbxmlResults *pendingResults;
  TncWbxmlPut *pendingPut;
  uint8_t profileIndex;
  SmldsSyncInfo *syncInfo;  // owned
  TncList *dbList;          // SmldsSyncDbInfo
  SmldsSyncDbInfo *currentDb;
  TncList *actionList;   // SmldsAction
  TncList *addList;      // SmldsSyncItemInfo
  TncList *replaceList;  // SmldsSyncItemInfo
  TncList *deleteList;   // SmldsSyncItemInfo
  TncList *alertList;    // TncWbxmlAlert
  TncList *statusList;   // TncWbxmlStatus
  // Freeing a map from this list leaves any pendingMap that borrows it dangling, so clear that
  // pointer too.
  TncList *mapList;      // TncWbxmlMap
  TncWbxmlDecoder *decoder;
  TncWbxmlEncoder *encoder;
  uint32_t receivingLargeObject;
  // Source and type are kept between messages because a large object arrives in chunks, and later
  // chunks have to be matched to the item begun earlier.
  char *largeObjectSource;
  char *largeObjectType;
  uint32_t largeObjectSize;
  TncDataBuffer *largeObjectBuffer;
  uint32_t sendingLargeObject;
  uint8_t *sendObject;  // owned
  // Offset of the next chunk in sendObject: with 2000 of 5000 bytes sent, 3000 remain. It must not
  // exceed sendObjectSize, or the unsigned difference wraps.
  uint32_t sentSoFar;
  uint32_t sendObjectSize;
  TncList *notifyList;         // SmldsUpdateListEntry
  TncList *updateReceiveList;  // SmldsUpdateListEntry
};

extern SmldsGlobalWorkSpace *g_ptsmldsGlobalWorkSpace;
extern SmldsGlobalStaticVar g_tsmldsGlobalStaticVar;

// Workspace.
SmldsGlobalWorkSpace *smldsGlobalCreateWorkSpace(SmldsSyncInfo *syncInfo);
void smldsGlobalDeleteWorkSpace();
SmldsGlobalWorkSpace *smldsGlobalGetWorkSpace();
void smldsGlobalDeleteSyncDbInfo(void *dbInfo);
void smldsGlobalDeleteSyncItemInfo(void *item);
void smldsGlobalDeleteAction(void *action);
SmldsAction *smldsGlobalCreateAction(SmldsGlobalWorkSpace *ws, const char *cmdName);
// Takes both references as numbers, whereas a Status carries them as text, so convert them first.
SmldsAction *smldsGlobalFindAction(SmldsGlobalWorkSpace *ws, uint16_t msgRef, uint16_t cmdRef);
// 0-3 from the profile's words at offsets 796 and 800.
int32_t smldsGlobalDerivedMode(uint32_t a, uint32_t b);

// Static state.
void smldsGlobalSetSyncMode(uint8_t mode);
uint8_t smldsGlobalGetSyncMode();
void smldsGlobalSetProgress(uint16_t step);
uint16_t smldsGlobalGetProgress();
// SmldsGlobalStaticVar has no field for this flag or the database flags below; the workspace holds
// httpFlag and dbEnable.
void smldsGlobalSetHttpMode(uint32_t flag);
uint32_t smldsGlobalIsHttpMode();
void smldsGlobalSetPhonebookEnable(uint32_t flag);
uint32_t smldsGlobalGetPhonebookEnable();
void smldsGlobalSetCalendarEnable(uint32_t flag);
uint32_t smldsGlobalGetCalendarEnable();
void smldsGlobalSetTaskEnable(uint32_t flag);
uint32_t smldsGlobalGetTaskEnable();
void smldsGlobalSetMemoEnable(uint32_t flag);
uint32_t smldsGlobalGetMemoEnable();
void smldsGlobalSetDbEnable(const SmldsSyncInfo *syncInfo);
void smldsGlobalClearStaticVar();
SmldsGlobalStaticVar *smldsGlobalGetStaticVar();

// Alert codes.
const char *smldsGlobalGetAlertCode(uint8_t type);
uint8_t smldsGlobalGetAlertType(const char *code);
