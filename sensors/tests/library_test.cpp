// The compass library's interface: configuration checks, block load, the
// process state machine and the write-back of its block.
#include <gtest/gtest.h>

#include "lib_fixture.h"

namespace {

using libfix::MemStore;

uint16_t sample(int16_t counts) {
  return static_cast<uint16_t>(counts + 32768);
}

void put(int16_t x, int16_t y, int16_t z) {
  rsk_h6_put_mag(0, 0, -32768, sample(x), sample(y), sample(z));
}

TEST(CompassLibrary, InitChecksItsConfiguration) {
  MemStore s;
  libfix::g_store = &s;
  RskH6Config bad_version = libfix::g_config;
  bad_version.version = 2;
  RskH6Config bad_reserved = libfix::g_config;
  bad_reserved.reserved = 1;
  RskH6Config bad_size = libfix::g_config;
  bad_size.size = 11;
  EXPECT_EQ(rsk_h6_init(nullptr), RSK_H6_BAD_SIZE);
  EXPECT_EQ(rsk_h6_get_status(), RSK_H6_STATUS_NONE);
  EXPECT_EQ(rsk_h6_init(&bad_size), RSK_H6_BAD_SIZE);
  EXPECT_EQ(rsk_h6_init(&bad_version), RSK_H6_BAD_VERSION);
  EXPECT_EQ(rsk_h6_init(&bad_reserved), RSK_H6_BAD_VERSION);
  // Not initialised: samples and process calls change nothing.
  put(100, 200, 300);
  EXPECT_EQ(rsk_h6_process(10), RSK_H6_STATUS_NONE);
  EXPECT_EQ(rsk_h6_get_version(), 0x0100);
  EXPECT_EQ(rsk_h6_get_nvm_size(), 26);
}

TEST(CompassLibrary, BlockWithBadSumIsRejectedAndRewritten) {
  MemStore s;
  libfix::store_calibration(s, libfix::cal_of({100, 200, 300}, {2000, 2000, 2000}), 3);
  s.bytes[25] = static_cast<uint8_t>(s.bytes[25] - 1);  // sums to 72
  EXPECT_EQ(libfix::init_over(s), RSK_H6_BLOCK_REJECTED);
  EXPECT_EQ(rsk_h6_get_status(), RSK_H6_STATUS_IDLE);
  EXPECT_EQ(g_rsk.wb_pos, 0);
  EXPECT_EQ(g_rsk.block.count, 0);
  // Collection then writes the fresh block back byte by byte.
  put(0, 0, 0);
  for (int i = 0; i < 200 && g_rsk.wb_pos < 26; ++i) rsk_h6_process(static_cast<uint16_t>(i));
  EXPECT_EQ(g_rsk.wb_pos, 26);
  RskBlock b;
  rsk_block_decode(s.bytes, &b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.current.axis[1].scale, 0x7fff);
  uint8_t sum = 0;
  for (uint8_t v : s.bytes) sum = static_cast<uint8_t>(sum + v);
  EXPECT_EQ(sum, 73);
}

TEST(CompassLibrary, LoadRetriesFailedReadsUpTo256) {
  MemStore s;
  libfix::store_calibration(s, libfix::cal_of({1, 2, 3}, {2000, 2000, 2000}), 1);
  s.fail_reads = 255;
  EXPECT_EQ(libfix::init_over(s), RSK_H6_OK);
  EXPECT_EQ(g_rsk.block.count, 1);
  s.fail_reads = 256;
  EXPECT_EQ(libfix::init_over(s), RSK_H6_BLOCK_REJECTED);
}

TEST(CompassLibrary, ProcessStateMachine) {
  MemStore s;
  libfix::store_calibration(s, libfix::cal_of({0, 0, 0}, {2000, 2000, 2000}), 1);
  ASSERT_EQ(libfix::init_over(s), RSK_H6_OK);
  EXPECT_EQ(rsk_h6_process(65000), RSK_H6_STATUS_IDLE);  // no sample yet
  EXPECT_EQ(g_rsk.state, 1);
  put(10, 20, 30);
  EXPECT_EQ(g_rsk.state, 2);
  int st = rsk_h6_process(65400);
  EXPECT_TRUE(st == RSK_H6_STATUS_CALIBRATING || st == RSK_H6_STATUS_WORKED);

  // Times wrap: a sample at 65500 and a call at 100 are 136 ms apart.
  put(10, 20, 30);
  rsk_h6_process(65500);
  put(10, 20, 30);
  EXPECT_NE(rsk_h6_process(100), RSK_H6_STATUS_IDLE);
  EXPECT_NE(g_rsk.state, 5);

  // 2000 ms without a sample times out; the state is idle once nothing is
  // left to write back.
  put(10, 20, 30);
  EXPECT_NE(rsk_h6_process(100 + 1999), RSK_H6_STATUS_IDLE);
  EXPECT_NE(g_rsk.state, 5);
  EXPECT_EQ(rsk_h6_process(100 + 2000), RSK_H6_STATUS_CALIBRATING);
  EXPECT_EQ(g_rsk.state, 5);
  g_rsk.wb_pos = 0;
  for (int i = 0; i < 26; ++i) EXPECT_EQ(rsk_h6_process(4000), RSK_H6_STATUS_CALIBRATING);
  EXPECT_EQ(rsk_h6_process(4000), RSK_H6_STATUS_IDLE);

  // A state value out of range falls back to "not initialised".
  g_rsk.state = 9;
  EXPECT_EQ(rsk_h6_get_status(), RSK_H6_STATUS_NONE);
  EXPECT_EQ(rsk_h6_process(4000), RSK_H6_STATUS_NONE);
  EXPECT_EQ(g_rsk.state, 0);
}

TEST(CompassLibrary, WriteBackOverEqualStoreOnlyReads) {
  MemStore s;
  libfix::store_calibration(s, libfix::cal_of({50, -60, 70}, {2000, 2100, 1900}), 2);
  ASSERT_EQ(libfix::init_over(s), RSK_H6_OK);
  put(0, 0, 0);
  rsk_h6_process(0);  // settles state 2 into collection
  g_rsk.wb_pos = 0;
  s.writes = 0;
  int calls = 0;
  while (g_rsk.wb_pos < 26 && calls < 100) {
    rsk_h6_process(static_cast<uint16_t>(10 + calls));
    ++calls;
  }
  EXPECT_EQ(calls, 26);
  EXPECT_EQ(s.writes, 0);
}

TEST(CompassLibrary, WriteBackRetriesFailuresWithoutGivingUp) {
  MemStore s;
  libfix::store_calibration(s, libfix::cal_of({50, -60, 70}, {2000, 2100, 1900}), 2);
  ASSERT_EQ(libfix::init_over(s), RSK_H6_OK);
  g_rsk.block.count = 5;  // differs from the store at byte 24
  put(0, 0, 0);
  rsk_h6_process(0);
  g_rsk.wb_pos = 0;
  s.fail_reads = 40;
  for (int i = 0; i < 200 && g_rsk.wb_pos < 26; ++i) rsk_h6_process(static_cast<uint16_t>(10 + i));
  EXPECT_EQ(g_rsk.wb_pos, 26);
  EXPECT_EQ(s.bytes[24], 5);
  uint8_t sum = 0;
  for (uint8_t v : s.bytes) sum = static_cast<uint8_t>(sum + v);
  EXPECT_EQ(sum, 73);
}

}  // namespace
