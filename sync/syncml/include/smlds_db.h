// The database bridge: the agent's database types onto the PIM adapter's
// calls, the session's database records and the calendar category check.
#pragma once

#include <stdint.h>

#include "smlds_global.h"
#include "smlds_vitem_data.h"

tPimResult smldsDBStart(uint8_t dbType);
tPimResult smldsDBEnd(uint8_t dbType);
// The new PIM DB LUID goes into item->pimDbLuid.
tPimResult smldsDBAddItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, SmldsSyncItemInfo *item);
tPimResult smldsDBReplaceItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, SmldsSyncItemInfo *item);
tPimResult smldsDBDeleteItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, SmldsSyncItemInfo *item);
// Success gives the text (the caller's, tncMemFree) and its length; a read
// without a text is a failure.
tPimResult smldsDBGetItem(SmldsGlobalWorkSpace *ws, uint8_t dbType, int32_t mapIndex,
                          uint32_t pimDbLuid, uint32_t localLuid, char **data, uint32_t *length);
tPimResult smldsDBDeleteAllItem(uint8_t dbType, uint32_t additionType);
// 0 not decoded, 1 replace as usual, 2 deleted and added again, 3 the delete
// failed, 4 the add failed.
int32_t smldsDBIsDifferentCalendarCategory(SmldsGlobalWorkSpace *ws, uint8_t dbType,
                                           SmldsSyncItemInfo *item);
void smldsDBSetSyncType(SmldsSyncDbInfo *dbInfo, uint8_t syncType);
void smldsDBMakeSyncDBInfo(TncList *dbList);
