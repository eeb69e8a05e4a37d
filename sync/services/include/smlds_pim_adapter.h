// The phone side of every contact, SIM contact, group, account, calendar
// event, task and memo operation: each becomes one or a few commands to the
// phone-data provider, and each reports a tPimResult. Item bodies travel as
// the vCard, vCalendar or vNote texts the provider and the PC exchange.
//
// Every fill from a reply takes the capacity of the caller's array and stores
// at most that many; counts from the provider are clamped to
// [0, SYNC_PROVIDER_COUNT_MAX]. A bridge failure is reported by its low byte
// (255 to 250) where the operation says so, else as 2.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"

// Store numbers of the SyncML side.
constexpr int32_t SMLDS_DB_CONTACTS = 1;
constexpr int32_t SMLDS_DB_CALENDAR = 2;
constexpr int32_t SMLDS_DB_TASK = 3;
constexpr int32_t SMLDS_DB_MEMO = 4;
// Contact storages.
constexpr int32_t SMLDS_STORAGE_PHONE = 1;
constexpr int32_t SMLDS_STORAGE_SIM = 2;
// Calendar types.
constexpr int32_t SMLDS_CALENDAR_EVENTS = 1;
constexpr int32_t SMLDS_CALENDAR_MEMOS = 8;
// The server type of the m-obex handlers, the only one memos are read for.
constexpr int32_t SMLDS_SERVER_TYPE_MOBEX = 9;

constexpr uint32_t SMLDS_BACKUP_ENTRY_MAX = 255;

extern int g_bPhonebookDBOpen;
extern int g_bAccountDBOpen;
extern int g_bCalendarDBOpen;
extern int g_bTaskDBOpen;
extern int g_bMemoDBOpen;

struct tPimCountPair {
  int32_t nFirst;
  int32_t nSecond;
};

struct tSimInfo {
  uint8_t nFirst;
  uint16_t nValues[6];
  uint8_t nLast;
};

struct tPhonebookInfo {
  uint16_t values[29];
};

struct tGroupInfo {
  uint16_t values[2];
};

struct tCalendarInfo {
  uint8_t nEventKind;     // 1
  uint8_t nEventLength;   // 8
  uint8_t eventText[30];  // left as the caller set it
  uint8_t nMemoKind;      // 1
  uint8_t nMemoLength;    // 8
  uint8_t memoText[30];   // left as the caller set it
  uint16_t nMax[3];       // 0xFFFF
  uint16_t nFirstYear;    // 1902
  uint16_t nLastYear;     // 2037
  uint8_t nTextMax;       // 65
  uint16_t nAlarmMax;     // 540
  uint8_t nReserved;      // 0
};

struct tBackupEntry {
  uint32_t nKind;
  uint16_t nSecond;
  uint16_t nCount;
  uint32_t nValues[4];
};

struct tBackupHeader {
  uint16_t nNumber;  // entries
  uint16_t nWidth;   // text width of one entry in a restore request
};

// Store life cycle.
tPimResult smldsPimAdapterPhonebookDBStart();
tPimResult smldsPimAdapterPhonebookDBEnd();
tPimResult smldsPimAdapterCalendarDBStart();
tPimResult smldsPimAdapterCalendarDBEnd();
tPimResult smldsPimAdapterTaskDBStart();
tPimResult smldsPimAdapterTaskDBEnd();
tPimResult smldsPimAdapterMemoDBStart();
tPimResult smldsPimAdapterMemoDBEnd();
tPimResult smldsPimAdapterDeleteAllPhonebook(int32_t storage);
tPimResult smldsPimAdapterDeleteAllCalendar(int32_t type);
tPimResult smldsPimAdapterDeleteAllTask();
tPimResult smldsPimAdapterDeleteAllNote();

// Capacities and counts.
int32_t smldsPimAdapterGetMaxPhonebookSize();
int32_t smldsPimAdapterGetMaxGroupSize();
int32_t smldsPimAdapterGetMaxScheduleSize();
int32_t smldsPimAdapterGetMaxTaskSize();
int32_t smldsPimAdapterGetMaxNoteSize();
int32_t smldsPimAdapterGetMaxCalendarSize();
tPimResult smldsPimAdapterCheckCalendarDB();
int32_t smldsPimAdapterGetCount(uint32_t code);
int32_t smldsPimAdapterGetCurrentPhonebookSize(int32_t backup);
int32_t smldsPimAdapterGetCurrentGroupSize(int32_t backup);
int32_t smldsPimAdapterGetCurrentScheduleSize();
int32_t smldsPimAdapterGetCurrentCalendarSize();
int32_t smldsPimAdapterGetCurrentNoteSize();
int32_t smldsPimAdapterGetCurrentAccountSize();
int32_t smldsPimAdapterGetCurrentTaskSize();
tPimResult smldsPimAdapterGetPhonebookCountInfo(tPimCountPair *pair, int32_t backup);
tPimResult smldsPimAdapterGetGroupCountInfo(tPimCountPair *pair);
tPimResult smldsPimAdapterGetAccountCountInfo(tPimCountPair *pair);
tPimResult smldsPimAdapterGetCalendarCountInfo(int32_t type, tPimCountPair *pair);
tPimResult smldsPimAdapterGetPhonebookCountSimInfo(tPimCountPair *p1, tPimCountPair *p2,
                                                   tPimCountPair *p3, tPimCountPair *p4,
                                                   tPimCountPair *p5);
tPimResult smldsPimAdapterGetSimInfo(tSimInfo *info);

// Identifier lists: at most `capacity` identifiers into `array`, the number
// stored into *count.
tPimResult smldsPimAdapterGetXXXIndexArray(uint32_t code, int32_t *array, uint32_t capacity,
                                           uint32_t *count);
tPimResult smldsPimAdapterGetPhonebookIndexArray(int32_t storage, int32_t *array, uint32_t capacity,
                                                 uint32_t *count, int32_t backup);
tPimResult smldsPimAdapterGetGroupIndexArray(int32_t backup, int32_t *array, uint32_t capacity,
                                             uint32_t *count);
tPimResult smldsPimAdapterGetCalendarIndexArray(int32_t type, int32_t *array, uint32_t capacity,
                                                uint32_t *count);
// Fills 1, 2, ... up to *count (and the capacity); *count becomes the number stored.
tPimResult smldsPimAdapterGetAccountIndexArray(int32_t *array, uint32_t capacity, uint32_t *count);
tPimResult smldsPimAdapterGetPhonebookSyncIndexArray(int32_t action, int32_t *array,
                                                     uint32_t capacity, uint32_t *count);
tPimResult smldsPimAdapterGetGroupSyncIndexArray(int32_t action, int32_t *array, uint32_t capacity,
                                                 uint32_t *count);
tPimResult smldsPimAdapterGetCalendarSyncIndexArray(int32_t action, int32_t type, int32_t *array,
                                                    uint32_t capacity, uint32_t *count);
tPimResult smldsPimAdapterGetPhonebookSyncCount(int32_t action, int32_t *count);
tPimResult smldsPimAdapterGetGroupSyncCount(int32_t action, int32_t *count);
int32_t smldsPimAdapterGetScheduleSyncCount(int32_t action);
tPimResult smldsPimAdapterGetCalendarSyncCount(int32_t action, int32_t type, int32_t *count);

// Item bodies: a new copy of the item text into *text (tncMemFree).
// smldsPimAdapterGetItem gives 0, 1 for a status other than '0', or the
// bridge's negative result.
int32_t smldsPimAdapterGetItem(uint32_t code, char **text, int32_t id);
tPimResult smldsPimAdapterGetPhonebook(int32_t storage, int32_t id, char **text);
tPimResult smldsPimAdapterGetCalendar(int32_t id, char **text);
tPimResult smldsPimAdapterGetTask(int32_t id, char **text);
tPimResult smldsPimAdapterGetAccount(int32_t id, char **text);
tPimResult smldsPimAdapterGetGroup(int32_t id, char **text);
tPimResult smldsPimAdapterGetNote(int32_t id, char **text, int32_t serverType);

// Provider conversions: the status mapped by the command, or the bridge's
// negative result.
int32_t smldsConvertVcardToAppAddPhonebook(tVCardData *card, int32_t *id);
int32_t smldsConvertVcardToAppReplacePhonebook(tVCardData *card, int32_t id);
int32_t smldsConvertVcalendarToAppAddCalendar(tVCalData *item, int32_t *id);
int32_t smldsConvertVcalendarToAppReplaceCalendar(tVCalData *item, int32_t id);
int32_t smldsConvertVnoteToAppAddNote(tVNoteData *note, int32_t *id);
int32_t smldsConvertVnoteToAppReplaceNote(tVNoteData *note, int32_t id);
int32_t smldsConvertVcardToAppAddGroup(tVCardData *card, int32_t *id);
int32_t smldsConvertVcardToAppReplaceGroup(tVCardData *card, int32_t id);
int32_t smldsConvertVcardToAppBatchPhonebook(tVCardData *cards, int32_t *list, uint32_t capacity,
                                             uint32_t *stored);
// *id holds the group to restore and receives the new identifier.
int32_t smldsConvertVcardToAppRestoreGroup(tVCardData *card, int32_t *id);
// Commands 42, 45, 48, 51, 62, 403 and 413: code and identifier.
int32_t smldsPimAdapterDeletePhonebook(uint32_t code, int32_t id);
int32_t jaddSimContact(tVCardData *card, int32_t *id);
int32_t jreplaceSimContact(int32_t id, tVCardData *card);
int32_t jdeleteSimContact(int32_t id);
int32_t jgetSimInfo(tSimInfo *info);
int32_t jgetSimCountInfo(tPimCountPair pairs[5]);
int32_t jgetSimContactIdList(int32_t *array, uint32_t capacity, uint32_t *count);
int32_t jreadSimContact(int32_t id);

// Store operations.
tPimResult smldsPimAdapterAddPhonebook(int32_t storage, int32_t *id, const char *text,
                                       int32_t serverType);
tPimResult smldsPimAdapterReplacePhonebook(int32_t storage, int32_t id, const char *text,
                                           int32_t serverType);
tPimResult smldsPimAdapterDeleteContact(int32_t storage, int32_t id);
tPimResult smldsPimAdapterAddCalendar(int32_t *id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterReplaceCalendar(int32_t id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterDeleteCalendar(int32_t id);
tPimResult smldsPimAdapterAddTask(int32_t *id, const char *text);
tPimResult smldsPimAdapterReplaceTask(int32_t id, const char *text);
tPimResult smldsPimAdapterDeleteTask(int32_t id);
tPimResult smldsPimAdapterAddNote(int32_t *id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterReplaceNote(int32_t id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterDeleteNote(int32_t id);
tPimResult smldsPimAdapterCreateGroup(int32_t *id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterReplaceGroup(int32_t id, const char *text, int32_t serverType);
tPimResult smldsPimAdapterDeleteGroup(int32_t id);
tPimResult smldsPimAdapterBatchCreatePhonebook(int32_t storage, int32_t *list, uint32_t capacity,
                                               uint32_t *stored, const char *text);
tPimResult smldsPimAdapterBatchDeletePhonebook(uint32_t count, const int32_t *list);
// Restore of one group: *id holds the group and receives the new identifier.
tPimResult smldsPimAdapterAddGroup(int32_t *id, const char *text);

// Sync identifiers and sync state.
tPimResult smldsPimAdapterGetSyncID(int32_t store, char **text);
tPimResult smldsPimAdapterSetSyncID(int32_t store, const char *text);
tPimResult smldsPimAdapterPhonebookInitSyncInfo();
tPimResult smldsPimAdapterCalendarInitSyncInfo();
tPimResult smldsPimAdapterPhonebookResetSyncInfo();
tPimResult smldsPimAdapterCalendarResetSyncInfo();

// Store information.
tPimResult smldsPimAdapterGetPhonebookInfo(tPhonebookInfo *info);
tPimResult smldsPimAdapterGetGroupInfo(tGroupInfo *info);
tPimResult smldsPimAdapterGetCalendarInfo(tCalendarInfo *info);

// Backup and restore. The entries read from a reply go into at most
// `capacity` entries (and at most SMLDS_BACKUP_ENTRY_MAX); header->nNumber is
// the number read.
tPimResult smldsConvertVcardToAppBackup(uint32_t flags, tBackupHeader *header,
                                        tBackupEntry *entries, uint32_t capacity);
tPimResult smldsConvertVcardToAppBackups();
tPimResult smldsPimAdapterRestoreStart();
tPimResult smldsPimAdapterRestoreContactsReady(uint32_t flags);
// Sends header->nNumber entries of header->nWidth characters each.
tPimResult smldsConvertVcardToAppRestore(tBackupHeader *header, tBackupEntry *entries,
                                         uint32_t capacity);
tPimResult smldsPimAdapterRestoreFinish(tBackupHeader *header, tBackupEntry *entries,
                                        uint32_t capacity);
// Permissions of the user area and backup folders and of the files in them
// (settings SYNC_BACKUP_FOLDER_MODE, SYNC_BACKUP_FILE_MODE; defaults 0770, 0660).
uint32_t smldsBackupFolderMode();
uint32_t smldsBackupFileMode();

// Other entries.
const char *smldsPimAdapterConvertText(const char *text);
void smldsPimAdapterSetGMToffset(float hours);
float smldsPimAdapterGetGMToffset();
