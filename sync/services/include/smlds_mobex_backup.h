// Shared pieces of the m-obex backup and restore handlers: the entry table
// and its form on the wire, the result tables, and the handlers.
#pragma once

#include <stdint.h>

#include "smlds_mobex_internal.h"
#include "smlds_pim_adapter.h"

// On the wire an entry is u32 kind, u16 second value, u16 count and four
// u32 values, big-endian; the entries follow the header {u16 number; u16 width}.
constexpr uint32_t kMobexEntryBytes = 24;
static_assert(sizeof(tBackupEntry) == kMobexEntryBytes, "an entry is 24 bytes");

// The entries of one request or reply: room for SMLDS_BACKUP_ENTRY_MAX,
// the header zeroed. `entries` is NULL when no memory could be had.
struct tMobexEntryTable {
  tMobexEntryTable();
  ~tMobexEntryTable();
  tMobexEntryTable(const tMobexEntryTable &) = delete;
  tMobexEntryTable &operator=(const tMobexEntryTable &) = delete;
  tBackupHeader header{};
  tBackupEntry *entries;
};

void smldsMObexPutEntries(TncDataBuffer *buffer, const tMobexEntryTable &table);
// Header and entries from the front of a request body; false (header
// zeroed) when the number is above SMLDS_BACKUP_ENTRY_MAX or the body does not
// hold that many entries.
bool smldsMObexTakeEntries(TncDataBuffer *body, tMobexEntryTable &table);

// Adapter results to status words; a result with no entry is the table's failure.
extern const tMobexResultTable g_mobexBackupPlain, g_mobexBackupFinish, g_mobexRestore,
    g_mobexGroupSave;

// The session's end: a restore it started is no longer followed.
void smldsMObexRestoreEnd();

MOBEX_HANDLER(smldsMObexHandlerBackupReady);
MOBEX_HANDLER(smldsMObexHandlerBackupFinish);
MOBEX_HANDLER(smldsMObexHandlerBackupCancel);
MOBEX_HANDLER(smldsMObexHandlerRestoreStart);
MOBEX_HANDLER(smldsMObexHandlerRestoreReady);
MOBEX_HANDLER(smldsMObexHandlerRestoreContactsReady);
MOBEX_HANDLER(smldsMObexHandlerRestoreGroupSave);
MOBEX_HANDLER(smldsMObexHandlerRestoreContactsSave);
MOBEX_HANDLER(smldsMObexHandlerRestoreContactsFinish);
MOBEX_HANDLER(smldsMObexHandlerRestoreFinish);
MOBEX_HANDLER(smldsMObexHandlerRestoreCancel);
MOBEX_HANDLER(smldsMObexHandlerRestoreCheck);
