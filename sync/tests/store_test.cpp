// Tests of the sync-info store against byte images of its files.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "smlds_file.h"
#include "test_support.h"

namespace {

// One stretch of non-zero bytes in a file image. The length is that of the string, so bytes
// holding a NUL need the string constructor that takes a length.
struct Run {
  size_t offset;
  std::string bytes;
};

// Starts from zeros and lays the runs over them in order, so whatever no run names is expected to
// be zero in the file. Nothing checks the bounds: offset plus length must stay within size.
std::vector<uint8_t> image(size_t size, const std::vector<Run> &runs) {
  std::vector<uint8_t> out(size, 0);
  for (const Run &r : runs) memcpy(out.data() + r.offset, r.bytes.data(), r.bytes.size());
  return out;
}

// The length is given because the text would otherwise end at its zero byte and lose the high half
// of the little-endian 80.
const std::string kLe80("\x50\x00", 2);
// Sets only the lowest of four little-endian bytes, so it serves values up to 255: le32(8) gives
// 08 00 00 00.
std::string le32(uint8_t v) {
  return std::string("\0\0\0\0", 4).replace(0, 1, 1, char(v));
}

// Profiles 0-4 as the phone writes them on a build without an operator.
std::vector<uint8_t> goldenProfile() {
  // Short texts such as "temp" leave out their terminator; the zero fill behind them supplies it.
  std::vector<Run> runs = {{0, "\x02"},      {55, "\x02"},   {122, "temp"}, {274, kLe80},
                           {276, "http://"}, {792, le32(2)}, {898, "\x03"}, {900, le32(1)}};
  // Four database entries of 212 bytes follow offset 900. The last starts at 900 + 636 = 1536 and
  // ends at 1748, the size of the whole record.
  for (size_t db = 0; db < 4; ++db) {
    runs.push_back({900 + 212 * db + 4, "\x03"});
    runs.push_back({900 + 212 * db + 40, "./"});
  }
  return image(1748, runs);
}

// Profile 5, the PC suite's: "TARNELL" / "PRAVOK" stored nibble-swapped.
std::vector<uint8_t> goldenPcSuiteProfile() {
  // Swapping the halves of each byte turns 'T' (0x54) into 0x45. The two texts start at 1 and 28,
  // each in a field of 27 bytes, and the transport byte follows at 55.
  std::vector<Run> runs = {{0, "\x03"},
                           {1, "\x45\x14\x25\xE4\x54\xC4\xC4"},
                           {28, "\x05\x25\x14\x65\xF4\xB4"},
                           {55, "\x01"},
                           {122, "temp"},
                           {274, kLe80},
                           {276, "http://"},
                           {792, le32(8)},
                           {800, le32(1)},
                           {898, "\x03"},
                           {900, le32(1)}};
  const char *uris[] = {"./Contacts", "./Schedule", "./Task", "./Memo"};
  for (size_t db = 0; db < 4; ++db) {
    runs.push_back({900 + 212 * db + 4, "\x03"});
    runs.push_back({900 + 212 * db + 40, uris[db]});
  }
  return image(1748, runs);
}

// Four equal entries of two little-endian words, 10 and 1. The explicit 8 keeps the zero bytes
// that would cut the text short.
std::vector<uint8_t> goldenMapTableCurrentSize() {
  std::string entry("\x0A\0\0\0\x01\0\0\0", 8);
  return image(32, {{0, entry}, {8, entry}, {16, entry}, {24, entry}});
}

// Each test gets its own root folder, but the current profile index is not part of it. It is put
// back to 0 afterwards because CurrentProfileIndex leaves 5 behind and itself expects to start
// from 0.
class Store : public ::testing::Test {
 protected:
  void TearDown() override { smldsFileSetCurrentSyncInfoIndex(0); }
  TempRoot root;
};

}  // namespace

TEST_F(Store, DefaultFilesAreByteExact) {
  smldsFileInit();
  EXPECT_EQ(readFile(root.storeFile(1)), std::vector<uint8_t>(295, 0));
  // A profile's file number is its index plus 2, so files 2 to 6 hold profiles 0 to 4 and file 7
  // holds profile 5.
  for (int id = 2; id <= 6; ++id) EXPECT_EQ(readFile(root.storeFile(id)), goldenProfile()) << id;
  EXPECT_EQ(readFile(root.storeFile(7)), goldenPcSuiteProfile());
  EXPECT_EQ(readFile(root.storeFile(8)), goldenMapTableCurrentSize());
  EXPECT_EQ(readFile(root.storeFile(9)), std::vector<uint8_t>({0x00, 0x00, 0x01, 0x00}));
  EXPECT_FALSE(fileExists(root.storeFile(0)));
  for (int id = 1; id <= 9; ++id) EXPECT_EQ(fileMode(root.storeFile(id)), 0600u);
}

TEST_F(Store, StartUpWithoutTheBackupFolderKeepsProfilesAndCounters) {
  smldsFileInit();
  ASSERT_FALSE(fileExists(root.path("/data/_HalvornBnR_")));
  std::vector<uint8_t> profile = readFile(root.storeFile(7));
  // Offset 1041 lies in the first database entry. Any content that differs from the default would
  // do, as a second start that rewrote the file would wipe it.
  profile[900 + 141] = '2';  // a stored anchor
  writeFile(root.storeFile(7), profile);
  std::vector<uint8_t> counters = readFile(root.storeFile(8));
  counters[4] = 77;  // contacts' last local identifier
  writeFile(root.storeFile(8), counters);

  smldsFileInit();
  EXPECT_EQ(readFile(root.storeFile(7)), profile);
  EXPECT_EQ(readFile(root.storeFile(8)), counters);
}

// A file of no bytes counts as missing. Both cases are tried on a profile and on another kind of
// file, since their defaults differ.
TEST_F(Store, EmptyOrMissingFilesGetTheirDefaults) {
  smldsFileInit();
  writeFile(root.storeFile(3), {});
  writeFile(root.storeFile(8), {});
  std::filesystem::remove(root.storeFile(9));
  std::filesystem::remove(root.storeFile(7));
  smldsFileInit();
  EXPECT_EQ(readFile(root.storeFile(3)), goldenProfile());
  EXPECT_EQ(readFile(root.storeFile(7)), goldenPcSuiteProfile());
  EXPECT_EQ(readFile(root.storeFile(8)), goldenMapTableCurrentSize());
  EXPECT_EQ(readFile(root.storeFile(9)).size(), 4u);
}

// The limit is 30 * 1024 = 30720 bytes and belongs to the sizes that are kept. Each row writes the
// file anew, so no row depends on what the one before left.
TEST_F(Store, LargeScratchFileIsDeleted) {
  struct Case {
    size_t size;
    bool kept;
  } cases[] = {{40000, false}, {30720, true}, {30721, false}, {0, true}};
  for (const Case &c : cases) {
    writeFile(root.storeFile(0), std::vector<uint8_t>(c.size, 1));
    smldsFileInit();
    EXPECT_EQ(fileExists(root.storeFile(0)), c.kept) << c.size;
  }
}

TEST_F(Store, ResetRestoresEveryDefault) {
  smldsFileInit();
  // The garbage has the right size and is not empty, so an ordinary start has no reason to replace
  // it; only the reset does.
  writeFile(root.storeFile(5), std::vector<uint8_t>(1748, 0xEE));
  writeFile(root.storeFile(0), {1, 2, 3});
  smldsFileReset();
  EXPECT_EQ(readFile(root.storeFile(5)), goldenProfile());
  EXPECT_TRUE(fileExists(root.storeFile(0)));  // the scratch file is not the store's
}

TEST_F(Store, ReadAndWriteByFileNumber) {
  smldsFileInit();
  // Files 2 to 6 start out identical, so a changed first byte is what proves that number 4 opens
  // this very file.
  std::vector<uint8_t> marked = goldenProfile();
  marked[0] = 0x42;
  writeFile(root.storeFile(4), marked);
  std::vector<uint8_t> record(1748, 0);
  // Offset -1 reads the record from its start.
  ASSERT_EQ(smldsFileRead(4, -1, 1748, record.data()), 0);  // profile 2
  EXPECT_EQ(record, marked);

  const uint8_t anchor[] = "20110315T101500Z";
  // Only the 16 characters are written, without the literal's terminator. The write lands in the
  // middle of the record and must neither cut nor lengthen the file, hence the size check below.
  ASSERT_EQ(smldsFileWrite(4, 900 + 141, 16, anchor), 0);
  uint8_t back[16];
  ASSERT_EQ(smldsFileRead(4, 900 + 141, 16, back), 0);
  EXPECT_EQ(memcmp(back, anchor, 16), 0);
  EXPECT_EQ(readFile(root.storeFile(4)).size(), 1748u);

  std::filesystem::remove(root.storeFile(6));
  std::vector<uint8_t> untouched(1748, 0);
  // A missing file is reported and not created, and the caller's buffer keeps what it held.
  EXPECT_EQ(smldsFileRead(6, -1, 1748, untouched.data()), TNC_ERROR_FILE_NOT_EXIST);
  EXPECT_EQ(untouched, std::vector<uint8_t>(1748, 0));
  EXPECT_EQ(smldsFileWrite(6, -1, 16, anchor), TNC_ERROR_FILE_NOT_EXIST);
  EXPECT_FALSE(fileExists(root.storeFile(6)));
}

TEST_F(Store, CurrentProfileIndex) {
  EXPECT_EQ(smldsFileGetCurrentSyncInfoIndex(), 0);
  smldsFileSetCurrentSyncInfoIndex(5);
  EXPECT_EQ(smldsFileGetCurrentSyncInfoIndex(), 5);
  smldsFileSetCurrentSyncInfoIndex(6);  // no such profile: unchanged
  EXPECT_EQ(smldsFileGetCurrentSyncInfoIndex(), 5);
  EXPECT_NE(root.log().find("ERROR : Set SyncInfo FileID fail"), std::string::npos);
}

TEST_F(Store, OperatorNameMakesProfileZeroTheOperatorsServer) {
  std::vector<uint8_t> info(295, 0);
  // The name starts at byte 1 and is ended by the zeros behind it. The file has to exist before
  // the start, which builds profile 0 from it.
  memcpy(info.data() + 1, "Operator", 8);
  writeFile(root.storeFile(1), info);
  smldsFileInit();
  SmldsSyncInfo r;
  ASSERT_EQ(smldsFileRead(2, -1, sizeof r, &r), 0);
  EXPECT_EQ(r.transport, SMLDS_TRANSPORT_HTTP);
  EXPECT_STREQ(r.serverPath, "/syncml.osp");
  EXPECT_EQ(r.serverPort[0], 80);
  EXPECT_STRNE(r.serverUrl, "http://");
  EXPECT_STRNE(r.serverHost, "");
  EXPECT_STREQ(r.db[0].remoteUri, "Kontakte");
  EXPECT_STREQ(r.db[1].remoteUri, "");
  // Only profile 0 carries the operator's server.
  EXPECT_EQ(readFile(root.storeFile(3)), goldenProfile());
}

TEST_F(Store, PcSuiteCredentialsComeFromTheSettingsAndStayInTheirFields) {
  EnvGuard env;
  env.set("HANDSET_SYNC_PC_USER", "ab");
  // Longer than the field on purpose: 26 characters fit in bytes 28 to 53, byte 54 must stay the
  // terminator, and the transport at 55 must survive.
  env.set("HANDSET_SYNC_PC_PASSWORD", std::string(40, 'p'));
  smldsFileInit();
  std::vector<uint8_t> r = readFile(root.storeFile(7));
  // 'a' is 0x61 and 'b' is 0x62, stored with their halves swapped.
  EXPECT_EQ(r[1], 0x16);
  EXPECT_EQ(r[2], 0x26);
  EXPECT_EQ(r[3], 0);
  for (size_t i = 28; i < 54; ++i) EXPECT_EQ(r[i], 0x07) << i;  // 'p' = 0x70
  EXPECT_EQ(r[54], 0);
  EXPECT_EQ(r[55], SMLDS_TRANSPORT_OBEX);
  // Neither value reaches the log.
  std::string log = root.log();
  EXPECT_EQ(log.find("pppp"), std::string::npos);
  EXPECT_EQ(log.find("TARNELL"), std::string::npos);
}

TEST_F(Store, StartUpMakesAPrivateStoreFolder) {
  // The fixture has already made this folder with ordinary permissions, so it is removed to let
  // the start-up create it with mode 0700.
  std::filesystem::remove_all(root.path("/data/Syncml"));
  smldsFileStartUp();
  EXPECT_EQ(fileMode(root.path("/data/Syncml")), 0700u);
  EXPECT_EQ(readFile(root.storeFile(7)), goldenPcSuiteProfile());
}
