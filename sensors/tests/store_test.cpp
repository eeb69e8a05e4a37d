// The calibration store file: creation, its 28-byte layout, the reload flag
// and files that other processes change under the daemon.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ecs_store.h"
#include "lib_fixture.h"
#include "root_fixture.h"

namespace {

class Store : public RootedTest {
 protected:
  void TearDown() override {
    // Close while the test's root is still set up, and leave no store held for the next test.
    ecs_compass_close();
    RootedTest::TearDown();
  }
  std::string file() const { return sim::read_file(store_path()); }
  std::string default_image() const {
    // The length is passed because the image is binary: a zero byte would end a C string early.
    return std::string(reinterpret_cast<const char *>(ecs_nvm_default_image), ECS_NVM_FILE_SIZE);
  }
};

TEST_F(Store, MissingFileIsCreatedWorldWritableWithTheDefaultImage) {
  ASSERT_EQ(rsk_h6_nvm_load(), 0);
  struct stat st;
  ASSERT_EQ(stat(store_path().c_str(), &st), 0);
  // A mode given at creation is cut by the umask, 0666 becoming 0644 under 022, so this checks the
  // final bits.
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_EQ(file(), default_image());
  uint8_t sum = 0;
  for (int pos = 25; pos >= 0; --pos) {
    uint16_t b = rsk_h6_nvm_read(static_cast<uint32_t>(pos));
    ASSERT_EQ(b & 0xff00, 0);
    // The block's 26 bytes add up to 73 modulo 256; a total of 329, for example, wraps to 73.
    sum = static_cast<uint8_t>(sum + b);
  }
  EXPECT_EQ(static_cast<int8_t>(sum), 73);
}

TEST_F(Store, ShortFileIsReplacedWholeAndFullFileKept) {
  sim::write_file(store_path(), std::string(27, '\x11'));
  rsk_h6_nvm_load();
  EXPECT_EQ(file(), default_image());
  // Length alone decides: 26 bytes of 0x22 sum to 884, which is 116 modulo 256 and not 73, yet the
  // load keeps the file.
  std::string mine(28, '\x22');
  sim::write_file(store_path(), mine);
  rsk_h6_nvm_load();
  EXPECT_EQ(file(), mine);
  EXPECT_EQ(rsk_h6_nvm_read(3), 0x22);
}

TEST_F(Store, CallbacksRefusePositionsBeyondTheBlock) {
  rsk_h6_nvm_load();
  // Positions 26 and 27 exist in the file but lie outside the block, which ends at 25. A refused
  // read gives 0xffff, which no stored byte can equal, and a refused write gives 0.
  EXPECT_EQ(rsk_h6_nvm_read(26), 0xffff);
  EXPECT_EQ(rsk_h6_nvm_write(26, 5), 0);
  EXPECT_EQ(rsk_h6_nvm_write(300, 5), 0);
  EXPECT_EQ(file(), default_image());
  EXPECT_EQ(rsk_h6_nvm_write(4, 0x1ab), 1);
  EXPECT_EQ(static_cast<uint8_t>(file()[4]), 0xab);
}

TEST_F(Store, AnotherWriterSetsTheReloadFlag) {
  rsk_h6_nvm_load();
  EXPECT_EQ(ecs_compass_get_reload_flag(), 0);
  int fd = open(store_path().c_str(), O_WRONLY);
  ASSERT_EQ(pwrite(fd, "\x01", 1, 26), 1);
  close(fd);
  EXPECT_EQ(ecs_compass_get_reload_flag(), 1);
  ecs_compass_clear_reload_flag();
  EXPECT_EQ(file()[26], 0);
  ecs_nvm_reset_defaults();
  EXPECT_EQ(ecs_compass_get_reload_flag(), 1);
  // The comparison stops before byte 26, which now holds the raised flag.
  EXPECT_EQ(file().substr(0, 26), default_image().substr(0, 26));
}

TEST_F(Store, CloseReleasesAndOpenLoadsAgain) {
  auto open_fds = [] {
    // The iterator's own descriptor is counted too, but in both counts, so it cancels out.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  ecs_compass_open();
  auto held = open_fds();
  for (int i = 0; i < 5; ++i) {
    ecs_compass_close();
    EXPECT_EQ(ecs_compass_get_reload_flag(), 0);  // no store held
    EXPECT_EQ(rsk_h6_nvm_read(0), 0xffff);
    ecs_compass_open();
    rsk_h6_nvm_load();  // a load over a held store does not leak it
  }
  EXPECT_EQ(open_fds(), held);
  EXPECT_EQ(rsk_h6_nvm_read(0), 0xff);
}

TEST_F(Store, WorkingCopyServesWhenTheFileCannotBeOpened) {
  std::filesystem::remove_all(root_ / "/data");
  EXPECT_EQ(rsk_h6_nvm_load(), -1);
  // 0xff is the default image's first byte, served from memory after the failed load; 0xffff below
  // means nothing is held.
  EXPECT_EQ(rsk_h6_nvm_read(0), 0xff);
  EXPECT_EQ(rsk_h6_nvm_write(2, 0x5a), 1);
  EXPECT_EQ(rsk_h6_nvm_read(2), 0x5a);
  ecs_compass_close();
  EXPECT_EQ(rsk_h6_nvm_read(2), 0xffff);
}

TEST_F(Store, FileCutShortByAnotherProcessIsRewritten) {
  rsk_h6_nvm_load();
  // Makes the file differ from the default, so the later comparison proves a rewrite.
  rsk_h6_nvm_write(1, 0x33);
  ASSERT_EQ(truncate(store_path().c_str(), 0), 0);
  EXPECT_EQ(rsk_h6_nvm_read(0), 0xff);  // no fault: the default image is back
  EXPECT_EQ(file(), default_image());
  ASSERT_EQ(truncate(store_path().c_str(), 10), 0);
  // Position 20 lies past the 10-byte cut, so the write has to restore the full length first.
  EXPECT_EQ(rsk_h6_nvm_write(20, 7), 1);
  EXPECT_EQ(file().size(), 28u);
  EXPECT_EQ(file()[20], 7);
  ASSERT_EQ(truncate(store_path().c_str(), 0), 0);
  EXPECT_EQ(ecs_compass_get_reload_flag(), 0);
  ecs_nvm_sync();
}

TEST_F(Store, LibraryBlockLayoutInTheFile) {
  ecs_compass_open();
  static RskH6Config cfg = {RSK_H6_CONFIG_SIZE, 1, 0, rsk_h6_nvm_read, rsk_h6_nvm_write};
  ASSERT_EQ(rsk_h6_init(&cfg), RSK_H6_OK);  // the default image is a valid block
  g_rsk.block.current = libfix::cal_of({-2, 0x1234, -300}, {0x0102, 2000, 0xfffe});
  g_rsk.block.last = libfix::cal_of({5, 6, 7}, {8, 9, 10});
  g_rsk.block.count = 3;
  rsk_writeback_start();
  rsk_h6_put_mag(0, 0, 0, 32768, 32768, 32768);
  // Writeback proceeds over repeated process calls; the cap makes a stalled one fail the check
  // below instead of looping forever.
  for (int i = 0; i < 200 && g_rsk.wb_pos < 26; ++i) rsk_h6_process(static_cast<uint16_t>(i));
  ASSERT_EQ(g_rsk.wb_pos, 26);
  // Little-endian pairs per axis, the second cal_of list before the first: 0x0102 is 02 01, then
  // -2 is fe ff. The last calibration follows the current one from byte 12.
  const uint8_t want[24] = {0x02, 0x01, 0xfe, 0xff, 0xd0, 0x07, 0x34, 0x12, 0xfe, 0xff, 0xd4, 0xfe,
                            8,    0,    5,    0,    9,    0,    6,    0,    10,   0,    7,    0};
  std::string f = file();
  ASSERT_EQ(f.size(), 28u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<uint8_t>(f[i]), want[i]) << i;
  EXPECT_EQ(f[24], 3);
  int8_t sum = 0;
  // Byte 25 is checked through this sum, as the byte that brings the total to 73.
  for (int i = 0; i < 26; ++i) sum = static_cast<int8_t>(sum + static_cast<int8_t>(f[i]));
  EXPECT_EQ(sum, 73);
  EXPECT_EQ(f[26], 0);
  EXPECT_EQ(f[27], 0);
}

}  // namespace
