// The built-in I/O tables: memory cursors and the path table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "thumb_test.h"

namespace {

TEST(MemoryTable, CursorsReadClipAndRefuse) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  thumb_test::MemTable t(data);
  // Two handles on the same table, to show that reading through one does not move the other.
  void *a = t.ops.open(&t.ops, 0), *b = t.ops.open(&t.ops, 0);
  uint8_t buf[16];
  EXPECT_EQ(t.ops.read(a, buf, 4), 4);
  EXPECT_EQ(t.ops.read(b, buf, 2), 2);  // each handle has its own position
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(t.ops.read(a, buf, 16), 6);  // clipped at the end
  EXPECT_EQ(buf[0], 5);
  // At the end a read gives 0, but asking for zero bytes is an error wherever the cursor stands.
  EXPECT_EQ(t.ops.read(a, buf, 1), 0);
  EXPECT_EQ(t.ops.read(a, buf, 0), -1);
  // A cursor beyond the end is accepted by the seek and refused by the next read, with a negative
  // result instead of the 0 given exactly at the end.
  int64_t pos = 20;
  EXPECT_EQ(t.ops.seek(a, &pos), 0);  // past the end is kept
  std::memset(buf, 0xEE, sizeof buf);
  EXPECT_LT(t.ops.read(a, buf, 4), 0);
  EXPECT_EQ(buf[0], 0xEE);  // nothing copied
  pos = -1;
  EXPECT_EQ(t.ops.seek(a, &pos), -1);
  // Handle b stands at 2. The skips of 0 and -3 are refused without moving it, so the skip of 3
  // ends at 5.
  int64_t n = 0;
  EXPECT_EQ(t.ops.skip(b, &n), -1);
  n = -3;
  EXPECT_EQ(t.ops.skip(b, &n), -1);
  n = 3;
  EXPECT_EQ(t.ops.skip(b, &n), 0);
  EXPECT_EQ(t.ops.tell(b, &pos), 0);
  EXPECT_EQ(pos, 5);
  int64_t size = 0;
  EXPECT_EQ(t.ops.size(b, &size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(t.ops.read(nullptr, buf, 1), -1);
  EXPECT_EQ(t.ops.tell(nullptr, &pos), -1);
  t.ops.close(a);
  t.ops.close(b);
  mfal_ops empty{};
  EXPECT_EQ(sthmb_bitb_open(&empty, 0), nullptr);
}

// Gives each test a 16-byte file whose name holds the process id, so parallel runs do not share
// it. ops_.priv points into the fixture's own path_, which therefore has to outlive the table's
// use.
class PathTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(path_, sizeof path_, "/tmp/thumb_io_%d", static_cast<int>(getpid()));
    FILE *f = std::fopen(path_, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789abcdef", 1, 16, f);
    std::fclose(f);
    ops_.priv = path_;
  }
  void TearDown() override { std::remove(path_); }
  char path_[64];
  mfal_ops ops_{};
};

TEST_F(PathTable, SeekSkipTellAndSizeKeepThePosition) {
  void *h = sthmb_file_open(&ops_, 0);
  ASSERT_NE(h, nullptr);
  char buf[8];
  EXPECT_EQ(sthmb_file_read(h, buf, 4), 4);
  // Taking the size must not disturb the position, which the tell after it finds still at 4. The
  // skip of 6 then leads to offset 10, the letter 'a'.
  int64_t size = 0, pos = 0;
  EXPECT_EQ(sthmb_file_size(h, &size), 0);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(sthmb_file_tell(h, &pos), 0);
  EXPECT_EQ(pos, 4);
  int64_t n = 0;
  EXPECT_EQ(sthmb_file_skip(h, &n), -1);
  n = 6;
  EXPECT_EQ(sthmb_file_skip(h, &n), 0);
  EXPECT_EQ(sthmb_file_read(h, buf, 1), 1);
  EXPECT_EQ(buf[0], 'a');
  pos = -5;
  EXPECT_EQ(sthmb_file_seek(h, &pos), -1);
  // One byte is left from offset 15, so a read of 8 is clipped to 1.
  pos = 15;
  EXPECT_EQ(sthmb_file_seek(h, &pos), 0);
  EXPECT_EQ(sthmb_file_read(h, buf, 8), 1);
  sthmb_file_close(h);
  mfal_ops missing{};
  missing.priv = const_cast<char *>("/nonexistent/thumb/file");
  EXPECT_EQ(sthmb_file_open(&missing, 0), nullptr);
}

TEST_F(PathTable, OpenByPathTakesUpTo255Characters) {
  // A path of exactly 255 characters to a real file, and one of 256.
  std::string dir = "/tmp/thumb_long_" + std::to_string(getpid());
  std::string path = dir + "/";
  // The filler makes up whatever the process id leaves over, so the path has 255 characters
  // however many digits the id has.
  path += std::string(255 - path.size(), 'x');
  ASSERT_EQ(path.size(), 255u);
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::vector<uint8_t> text(40, 'z');
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  sthmb_details d;
  int err = 1;
  // The 40 bytes of text are enough to be probed, so the error is about the content. The details
  // are filled in even though no handle comes back.
  EXPECT_EQ(sthmb_open(path.c_str(), &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_UNSUPPORTED);  // it opened and was detected
  EXPECT_EQ(d.file_type, 2199);
  // One character more is an argument error and not a failed open, so the length is judged before
  // the file is tried.
  std::string longer = path + "y";
  EXPECT_EQ(sthmb_open(longer.c_str(), &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_ARG);
  EXPECT_EQ(sthmb_open(nullptr, &d, &err), nullptr);
  EXPECT_EQ(err, STHMB_ERR_ARG);
  // The file goes first, since rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

}  // namespace
