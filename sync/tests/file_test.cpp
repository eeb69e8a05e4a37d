// Tests of the file layer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "tnc_file.h"

namespace {

// Limits the size of files this process writes, so that a write comes back
// short (the kernel writes what fits, then refuses).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the file layer can report.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again, and the destructor has to restore the old values.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so the low limit never stands together with the
    // signal's old action.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  struct rlimit old_;
  sighandler_t old_handler_;
};

}  // namespace

TEST(Files, StoreNumbersNameFilesUnderTheRoot) {
  TempRoot root;
  const uint8_t bytes[] = {1, 2, 3};
  // With a null path the number chooses the file under the root's store; with number 0, as below,
  // the path does.
  ASSERT_EQ(tncFileCreate(4, nullptr, sizeof bytes, bytes), 0);
  EXPECT_EQ(readFile(root.storeFile(4)), std::vector<uint8_t>({1, 2, 3}));
  ASSERT_EQ(tncFileCreate(0, "/data/other.bin", sizeof bytes, bytes), 0);
  EXPECT_TRUE(fileExists(root.path("/data/other.bin")));
  uint32_t size = 0;
  EXPECT_EQ(tncFileGetSize(0, "/data/other.bin", &size), 0);
  EXPECT_EQ(size, 3u);
}

TEST(Files, ReadsAndWritesNeedAnExistingFileAndNeverCreateOne) {
  TempRoot root;
  uint8_t out[4] = {9, 9, 9, 9};
  const uint8_t bytes[] = {1, 2};
  EXPECT_EQ(tncFileWriteOffset(3, nullptr, 10, 2, bytes), TNC_ERROR_FILE_NOT_EXIST);
  EXPECT_EQ(tncFileWriteAll(3, nullptr, 2, bytes), TNC_ERROR_FILE_NOT_EXIST);
  // Opening with a create flag would leave an empty file behind even though the write reported an
  // error.
  EXPECT_FALSE(fileExists(root.storeFile(3)));
  EXPECT_EQ(tncFileReadAll(3, nullptr, 4, out), TNC_ERROR_FILE_NOT_EXIST);
  // A failed read leaves the caller's buffer as it was.
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(tncFileExist(3, nullptr), TNC_ERROR_FILE_NOT_EXIST);
  EXPECT_FALSE(tncFileExistPath(3, nullptr));
  // The read and the existence checks must not create the file either.
  EXPECT_FALSE(fileExists(root.storeFile(3)));
  EXPECT_EQ(tncFileDelete(3, nullptr), TNC_ERROR_FILE_NOT_EXIST);
  uint32_t size = 7;
  EXPECT_EQ(tncFileGetSize(3, nullptr, &size), TNC_ERROR_FILE_NOT_EXIST);
}

TEST(Files, OffsetWritesKeepTheRestAndWholeWritesDoNotShorten) {
  TempRoot root;
  const uint8_t initial[] = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(tncFileCreate(5, nullptr, sizeof initial, initial), 0);
  const uint8_t patch[] = {0xAA, 0xBB};
  // Two bytes at offset 2 give 0 1 AA BB 4 5. The whole write of one byte then replaces only the
  // first, giving BB 1 AA BB 4 5, still six bytes long.
  ASSERT_EQ(tncFileWriteOffset(5, nullptr, 2, 2, patch), 0);
  ASSERT_EQ(tncFileWriteAll(5, nullptr, 1, patch + 1), 0);
  EXPECT_EQ(readFile(root.storeFile(5)), std::vector<uint8_t>({0xBB, 1, 0xAA, 0xBB, 4, 5}));
  uint8_t out[3] = {};
  // Three bytes from offset 3 of that content are BB 4 5.
  ASSERT_EQ(tncFileReadOffset(5, nullptr, 3, 3, out), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>({0xBB, 4, 5}));
  ASSERT_EQ(tncFileAppend(5, nullptr, patch, 2), 0);
  EXPECT_EQ(readFile(root.storeFile(5)).size(), 8u);
  ASSERT_EQ(tncFileAppend(0, "/data/new.log", patch, 1), 0);  // append creates
  EXPECT_EQ(readFile(root.path("/data/new.log")), std::vector<uint8_t>({0xAA}));
}

TEST(Files, CreatedFilesAndFoldersArePrivateUnlessTheSettingsSayOtherwise) {
  TempRoot root;
  const uint8_t b = 1;
  ASSERT_EQ(tncFileCreate(1, nullptr, 1, &b), 0);
  EXPECT_EQ(fileMode(root.storeFile(1)), 0600u);
  ASSERT_EQ(tncFileAppend(0, "/data/append.bin", &b, 1), 0);
  EXPECT_EQ(fileMode(root.path("/data/append.bin")), 0600u);
  tncFileMakeBackupFolder();
  EXPECT_EQ(fileMode(root.path("/data/_HalvornBnR_")), 0700u);

  EnvGuard env;
  // The modes are taken from the environment when a file or folder is made, so a change applies
  // within the running process.
  env.set("HANDSET_SYNC_FILE_MODE", "0640");
  env.set("HANDSET_SYNC_FOLDER_MODE", "0750");
  ASSERT_EQ(tncFileCreate(2, nullptr, 1, &b), 0);
  EXPECT_EQ(fileMode(root.storeFile(2)), 0640u);
  EXPECT_TRUE(tncFolderMake("/data/other"));
  EXPECT_EQ(fileMode(root.path("/data/other")), 0750u);
  env.set("HANDSET_SYNC_FILE_MODE", "rw");  // not octal: the default holds
  EXPECT_EQ(tncFileCreateMode(), 0600u);
}

TEST(Files, ShortWritesAreFailures) {
  TempRoot root;
  // With a limit of 1000 bytes the first part of these 1748 can be written and the rest is
  // refused, so a check for "something was written" would miss the failure.
  std::vector<uint8_t> bytes(1748, 0x5A);
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(tncFileCreate(7, nullptr, 1748, bytes.data()), TNC_ERROR_FILE_WRITE);
  }
  // Made after the limit is lifted, this small file gives the offset write below something to
  // open, since that call does not create one.
  ASSERT_EQ(tncFileCreate(7, nullptr, 10, bytes.data()), 0);
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(tncFileWriteOffset(7, nullptr, 0, 1748, bytes.data()), TNC_ERROR_FILE_WRITE);
    // An append reports the shortage as a close error, not a write error. Code that tests for one
    // of the two codes would miss the other.
    EXPECT_EQ(tncFileAppend(7, nullptr, bytes.data(), 1748), TNC_ERROR_FILE_CLOSE);
  }
}

TEST(Files, FreeSpaceCheckPassesAllButTheLargestSize) {
  EXPECT_EQ(tncFileCheckFreeSpace(1748), 0);
  // The two neighbouring values fix the boundary: 0x7FFFFFFE still passes and 0x7FFFFFFF is the
  // first to be refused.
  EXPECT_EQ(tncFileCheckFreeSpace(0x7FFFFFFE), 0);
  EXPECT_EQ(tncFileCheckFreeSpace(0x7FFFFFFF), TNC_ERROR_FILE_NO_SPACE);
}

// A kept store file reads and writes as an opened, sought and closed one
// would, follows its replacement and deletion through the layer and a new
// root, and still logs each transfer by name.
TEST(Files, KeptStoreFilesBehaveAsFilesOpenedEachTime) {
  TempRoot root;
  // Asked for before the file exists. This must neither create the file nor keep the later create
  // from being noticed.
  tncFileKeepOpen(6, true);
  const uint8_t initial[] = {0, 1, 2, 3};
  EXPECT_EQ(tncFileWriteOffset(6, nullptr, 0, 1, initial), TNC_ERROR_FILE_NOT_EXIST);
  EXPECT_FALSE(fileExists(root.storeFile(6)));
  ASSERT_EQ(tncFileCreate(6, nullptr, sizeof initial, initial), 0);
  const uint8_t patch[] = {0xAA, 0xBB};
  ASSERT_EQ(tncFileWriteOffset(6, nullptr, 2, 2, patch), 0);
  ASSERT_EQ(tncFileWriteAll(6, nullptr, 1, patch + 1), 0);
  EXPECT_EQ(readFile(root.storeFile(6)), std::vector<uint8_t>({0xBB, 1, 0xAA, 0xBB}));
  uint8_t out[3] = {9, 9, 9};
  // Only one byte lies at offset 3 of the four, yet the call returns 0, so the result code does
  // not tell a caller that the read came back short.
  ASSERT_EQ(tncFileReadOffset(6, nullptr, 3, 3, out), 0);  // past the end: left as it was
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>({0xBB, 9, 9}));
  EXPECT_NE(root.log().find("tncFileReadOffset"), std::string::npos);
  EXPECT_NE(root.log().find("tncFileWriteOffset"), std::string::npos);

  const uint8_t replaced[] = {7, 7};
  ASSERT_EQ(tncFileCreate(6, nullptr, sizeof replaced, replaced), 0);
  // The replacement holds two bytes, so the third place keeps the 9 it had. Bytes BB 1 AA here
  // would mean the handle of the replaced content was still in use.
  ASSERT_EQ(tncFileReadAll(6, nullptr, 3, out), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>({7, 7, 9}));
  {
    // A second root takes over for this block. The handle kept for store 6 belongs to the first
    // root and must not receive these writes.
    TempRoot other;
    const uint8_t theirs[] = {5};
    ASSERT_EQ(tncFileCreate(6, nullptr, sizeof theirs, theirs), 0);
    // Writing at offset 1 of a one-byte file extends it to 5 5.
    ASSERT_EQ(tncFileWriteOffset(6, nullptr, 1, 1, theirs), 0);
    EXPECT_EQ(readFile(other.storeFile(6)), std::vector<uint8_t>({5, 5}));
  }
  // The first root is current again, and its file still holds 7 7, so one byte at offset 0 gives
  // AA 7.
  ASSERT_EQ(tncFileWriteOffset(6, nullptr, 0, 1, patch), 0);
  EXPECT_EQ(readFile(root.storeFile(6)), std::vector<uint8_t>({0xAA, 7}));
  ASSERT_EQ(tncFileDelete(6, nullptr), 0);
  // An open handle to a deleted file would still read its old bytes, so the delete has to drop the
  // kept handle.
  EXPECT_EQ(tncFileReadAll(6, nullptr, 1, out), TNC_ERROR_FILE_NOT_EXIST);
  // The keep setting is separate from the root and would carry over into later tests in this
  // process.
  tncFileKeepOpen(6, false);
}
