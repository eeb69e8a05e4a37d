// Backup and restore: the folders, the flag digits, the restore request and
// reading the entries back within the caller's array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provider_fixture.h"
#include "smlds_pim_adapter.h"

namespace {

using PimBackupTest = ProviderTest;

tBackupEntry entry(uint32_t kind, uint16_t count) {
  tBackupEntry e{};
  e.nKind = kind;
  e.nCount = count;
  e.nValues[2] = 1;
  return e;
}

}  // namespace

TEST_F(PimBackupTest, BackupMakesTheFoldersAndReadsTheEntries) {
  provider.withPhone([](phonedata::Phone &p) {
    p.contacts.add("a");
    p.contacts.add("b");
    p.events.add("e");
  });
  tBackupHeader header{};
  std::vector<tBackupEntry> entries(4);
  // The flags 5 are 1 + 4, contacts and events, and go out as eight digits after command 170.
  EXPECT_EQ(smldsConvertVcardToAppBackup(5, &header, entries.data(), 4), 0);
  EXPECT_EQ(lastRequest(), request("17000000005"));
  EXPECT_EQ(header.nNumber, 2);
  EXPECT_EQ(header.nWidth, 28);
  EXPECT_EQ(entries[0].nKind, 1u);
  EXPECT_EQ(entries[0].nCount, 2);
  EXPECT_EQ(entries[1].nKind, 4u);
  EXPECT_EQ(entries[1].nCount, 1);
  EXPECT_EQ(entries[1].nValues[2], 1u);
  EXPECT_EQ(fileMode(root.path("/data/_HalvornBnR_")), 0770u);
  EXPECT_EQ(fileMode(root.path("/data/_HalvornBnR_/BR")), 0770u);
}

TEST_F(PimBackupTest, FolderModesComeFromTheSettings) {
  // The setting is octal text. It changes the folders only, as the file mode checked below stays
  // 0660.
  env.set("HANDSET_SYNC_BACKUP_FOLDER_MODE", "0750");
  tBackupHeader header{};
  tBackupEntry entries[1];
  EXPECT_EQ(smldsConvertVcardToAppBackup(1, &header, entries, 1), 0);
  EXPECT_EQ(fileMode(root.path("/data/_HalvornBnR_/BR")), 0750u);
  EXPECT_EQ(smldsBackupFileMode(), 0660u);
}

TEST_F(PimBackupTest, BackupReplyIsReadInEitherCaseWithinTheArray) {
  struct Case {
    const char *name;
    std::string reply;
    uint32_t capacity;
    tPimResult result;
    uint16_t number;
  } cases[] = {
      {"five entries said, array of two",
       lines("0", {"5", "24", "1", "3", "2", "4", "4", "5", "8", "6", "16", "7"}), 2, 0, 2},
      {"more entries said than the reply holds", lines("0", {"9", "24", "1", "3"}), 8, 0, 1},
      {"a negative number", lines("0", {"-3", "24", "1", "3"}), 8, 0, 0},
      {"a failed backup still reads its entries", lines("2", {"1", "24", "1", "3"}), 8, 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    provider.script(c.reply);
    tBackupHeader header{};
    std::vector<tBackupEntry> entries(c.capacity);  // on the heap, so a write past it is caught
    EXPECT_EQ(smldsConvertVcardToAppBackup(1, &header, entries.data(), c.capacity), c.result);
    EXPECT_EQ(header.nNumber, c.number);
    if (c.number > 0) {
      EXPECT_EQ(entries[0].nCount, 3);
    }
  }
}

TEST_F(PimBackupTest, RestoreRequestHoldsTheKindsAndOneTextPerEntry) {
  struct Case {
    const char *name;
    uint16_t width;
    std::string request;
  } cases[] = {
      {"width 24", 24,
       "17300000005"
       "000100030000000000010000"
       "000400070000000000010000"},
      {"a wider slot is padded", 26,
       "17300000005"
       "000100030000000000010000  "
       "000400070000000000010000  "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's request, since the comparison below demands exactly one.
    provider.clearRequests();
    // The width the provider gave at the backup.
    provider.withPhone([&](phonedata::Phone &p) { p.backupWidth = c.width; });
    provider.script(lines("0", {"2", std::to_string(c.width), "1", "3", "4", "7"}));
    tBackupHeader header{2, c.width};
    std::vector<tBackupEntry> entries = {entry(1, 3), entry(4, 7)};
    EXPECT_EQ(smldsConvertVcardToAppRestore(&header, entries.data(), 2), 0);
    EXPECT_EQ(requests(), std::vector<std::string>{request(c.request)});
    // The provider's answer comes back into the header and the entries.
    EXPECT_EQ(header.nNumber, 2);
    EXPECT_EQ(entries[1].nKind, 4u);
    EXPECT_EQ(entries[1].nCount, 7);
  }
}

TEST_F(PimBackupTest, RestoreThatCannotBeWrittenIsRefusedUnsent) {
  std::vector<tBackupEntry> entries = {entry(1, 3), entry(4, 7)};
  // A slot needs 24 characters, so width 20 cannot hold an entry.
  tBackupHeader narrow{2, 20};
  EXPECT_EQ(smldsConvertVcardToAppRestore(&narrow, entries.data(), 2), 2);
  // The header claims three entries but the array has two; the capacity argument must stop the
  // read past its end.
  tBackupHeader beyond{3, 24};
  EXPECT_EQ(smldsConvertVcardToAppRestore(&beyond, entries.data(), 2), 2);
  tBackupHeader header{2, 24};
  // Six digits do not fit a group of four, and cutting them would restore a wrong value.
  entries[1].nValues[0] = 123456;  // a text wider than its slot
  EXPECT_EQ(smldsConvertVcardToAppRestore(&header, entries.data(), 2), 2);
  EXPECT_EQ(smldsConvertVcardToAppRestore(nullptr, entries.data(), 2), 2);
  // The refusals must come before any request, so that the provider does not start a restore from
  // bad data.
  EXPECT_TRUE(requests().empty());
}

TEST_F(PimBackupTest, RestoreResults) {
  std::vector<tBackupEntry> entries = {entry(1, 3)};
  tBackupHeader header{1, 24};
  // Provider result 1 is returned as 2, the same value as a restore refused before sending.
  provider.script(lines("1"));
  EXPECT_EQ(smldsConvertVcardToAppRestore(&header, entries.data(), 1), 2);
  EXPECT_EQ(header.nNumber, 1);  // not read back from a failed restore
  provider.script(lines("0", {"0", "24"}));
  EXPECT_EQ(smldsPimAdapterRestoreFinish(&header, entries.data(), 1), 0);
  EXPECT_EQ(lastRequest(), request("174"));
  refuseConnections();
  // 254 is the result when the provider cannot be reached, for restore, finish and backup alike.
  EXPECT_EQ(smldsConvertVcardToAppRestore(&header, entries.data(), 1), 254);
  EXPECT_EQ(smldsPimAdapterRestoreFinish(&header, entries.data(), 1), 254);
  EXPECT_EQ(smldsConvertVcardToAppBackup(1, &header, entries.data(), 1), 254);
}
