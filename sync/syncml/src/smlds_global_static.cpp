// The static record of the running sync and the workspace's mode and
// database-enable flags.
#include "smlds_global.h"
#include "tnc_byteorder.h"
#include "tnc_log.h"

// Holds the sync mode and progress in a static record that outlives any workspace, while the HTTP
// flag and the database enable flags live in the current workspace. Without a workspace the
// setters of those flags do nothing and the getters return 0, so flags must be set after the
// workspace is created.
SmldsGlobalStaticVar g_tsmldsGlobalStaticVar = {};

void smldsGlobalSetSyncMode(uint8_t mode) {
  g_tsmldsGlobalStaticVar.syncMode = mode;
}
uint8_t smldsGlobalGetSyncMode() {
  return g_tsmldsGlobalStaticVar.syncMode;
}
void smldsGlobalSetProgress(uint16_t step) {
  g_tsmldsGlobalStaticVar.progress = step;
}
uint16_t smldsGlobalGetProgress() {
  return g_tsmldsGlobalStaticVar.progress;
}

void smldsGlobalSetHttpMode(uint32_t flag) {
  if (g_ptsmldsGlobalWorkSpace) g_ptsmldsGlobalWorkSpace->httpFlag = flag;
}
uint32_t smldsGlobalIsHttpMode() {
  return g_ptsmldsGlobalWorkSpace ? g_ptsmldsGlobalWorkSpace->httpFlag : 0;
}

namespace {

// The index is not checked: callers pass 0 to 3 for phonebook, calendar, task and memo, or loop up
// to SMLDS_SYNC_DB_COUNT.
void setEnable(uint32_t db, uint32_t flag) {
  if (g_ptsmldsGlobalWorkSpace) g_ptsmldsGlobalWorkSpace->dbEnable[db] = flag;
}
uint32_t getEnable(uint32_t db) {
  return g_ptsmldsGlobalWorkSpace ? g_ptsmldsGlobalWorkSpace->dbEnable[db] : 0;
}

}  // namespace

void smldsGlobalSetPhonebookEnable(uint32_t flag) {
  setEnable(0, flag);
}
uint32_t smldsGlobalGetPhonebookEnable() {
  return getEnable(0);
}
void smldsGlobalSetCalendarEnable(uint32_t flag) {
  setEnable(1, flag);
}
uint32_t smldsGlobalGetCalendarEnable() {
  return getEnable(1);
}
void smldsGlobalSetTaskEnable(uint32_t flag) {
  setEnable(2, flag);
}
uint32_t smldsGlobalGetTaskEnable() {
  return getEnable(2);
}
void smldsGlobalSetMemoEnable(uint32_t flag) {
  setEnable(3, flag);
}
uint32_t smldsGlobalGetMemoEnable() {
  return getEnable(3);
}

void smldsGlobalSetDbEnable(const SmldsSyncInfo *syncInfo) {
  if (!syncInfo) return;
  // The profile keeps each flag as four little-endian bytes, so it is converted here.
  for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT; ++i)
    setEnable(i, tncGetLe32(syncInfo->db[i].enabled));
}

// Progress keeps its value. The HTTP and enable flags are cleared only while the workspace still
// exists.
void smldsGlobalClearStaticVar() {
  smldsGlobalSetSyncMode(0);
  smldsGlobalSetHttpMode(0);
  for (uint32_t i = 0; i < SMLDS_SYNC_DB_COUNT; ++i) setEnable(i, 0);
}

SmldsGlobalStaticVar *smldsGlobalGetStaticVar() {
  tncLogText("smldsGlobalGetStaticVar");
  return &g_tsmldsGlobalStaticVar;
}
