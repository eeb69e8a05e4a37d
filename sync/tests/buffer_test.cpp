// Tests of TncDataBuffer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tnc_buffer.h"

namespace {

// Checks the byte buffer through its calls and then through its raw fields. Buffer owns one
// TncDataBuffer for a test and deletes it at scope end, also when an ASSERT leaves the test early.
// The held bytes run from read to write, inside storage that runs from start to end, and held()
// copies them out for comparison. Its length comes from the field, so zero bytes inside the data
// count too.
struct Buffer {
  TncDataBuffer *b = nullptr;
  explicit Buffer(uint32_t capacity) { EXPECT_EQ(tncBufferCreate(&b, capacity), 0); }
  ~Buffer() { tncBufferDelete(b); }
  std::string held() const {
    return std::string(reinterpret_cast<char *>(tncBufferGetData(b, 0)), b->length);
  }
};

// Counting values make a shifted or repeated copy visible. They wrap at 256: with first = 7, index
// 249 holds 0.
std::vector<uint8_t> bytes(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

}  // namespace

// Growth starts when held plus appended bytes reach the capacity, not only when they pass it. 1023
// + 1 = 1024 grows to 1024 + 512 = 1536, while 1023 + 2000 grows by the request to 3024.
TEST(Buffer, GrowsByTheLargerOfRequestAnd512WhenTheContentWouldReachCapacity) {
  struct Case {
    uint32_t capacity, held, append, expectedCapacity;
  } cases[] = {
      {10, 0, 9, 10},    // one spare byte stays: no growth
      {10, 0, 10, 522},  // exactly the free space grows: 10 + max(10, 512)
      {1024, 1023, 2000, 3024},
      {1024, 1023, 1, 1536},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.capacity * 10000 + c.append);
    Buffer buf(c.capacity);
    auto first = bytes(c.held);
    // Starts at 7 so that the appended run differs from the held one, which starts at 0.
    auto second = bytes(c.append, 7);
    // With held = 0 this appends zero bytes from an empty vector, whose data pointer may be null;
    // that has to succeed.
    ASSERT_EQ(tncBufferAppend(buf.b, first.data(), c.held), 0);
    ASSERT_EQ(tncBufferAppend(buf.b, second.data(), c.append), 0);
    EXPECT_EQ(buf.b->capacity, c.expectedCapacity);
    EXPECT_EQ(buf.b->length, c.held + c.append);
    EXPECT_EQ(memcmp(buf.b->read + c.held, second.data(), c.append), 0);
    EXPECT_EQ(buf.b->end, buf.b->start + buf.b->capacity);
  }
}

TEST(Buffer, GrowthAfterConsumingKeepsOnlyTheHeldBytes) {
  Buffer buf(16);
  ASSERT_EQ(tncBufferAppendString(buf.b, "0123456789"), 0);
  char out[6];
  // Six bytes are consumed but still take up room at the front. Only 4 are held, and 4 + 10 would
  // fit in 16, so the growth below shows that the consumed part counts.
  ASSERT_EQ(tncBufferRead(buf.b, out, 6), 0);
  ASSERT_EQ(tncBufferAppendString(buf.b, "abcdefghij"), 0);  // 10 used + 10 passes 16
  EXPECT_EQ(buf.b->capacity, 16u + 512u);
  // Growing moves the held bytes to the start of the storage, so the consumed part is gone.
  EXPECT_EQ(buf.b->read, buf.b->start);
  EXPECT_EQ(buf.held(), "6789abcdefghij");
}

TEST(Buffer, ReadNeedsEnoughHeldBytes) {
  Buffer buf(32);
  ASSERT_EQ(tncBufferAppendString(buf.b, "abcd"), 0);
  // The zero fill ends the string after the three bytes read below, which EXPECT_STREQ relies on.
  char out[8] = {};
  // A read gives the full count or nothing: asking for 5 of 4 bytes must leave the four in place
  // for the next read.
  EXPECT_EQ(tncBufferRead(buf.b, out, 5), TNC_ERROR_BUFFER_SHORT);
  EXPECT_EQ(buf.held(), "abcd");
  EXPECT_EQ(tncBufferRead(buf.b, out, 3), 0);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(buf.held(), "d");
}

TEST(Buffer, RemoveByOffset) {
  struct Case {
    uint32_t offset, n;
    TncErrorCode result;
    const char *left;
  } cases[] = {
      {6, 3, 0, "abcdef"},                       // offset = length: nothing
      {7, 1, TNC_ERROR_BUFFER_SHORT, "abcdef"},  // past the held bytes
      {4, 2, 0, "abcd"},                         // the last bytes
      {1, 2, 0, "adef"},                         // the middle: tail moves down
      {2, 100, 0, "ab"},                         // clipped to the held bytes
      {0, 0, 0, "abcdef"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset * 1000 + c.n);
    Buffer buf(32);
    ASSERT_EQ(tncBufferAppendString(buf.b, "abcdef"), 0);
    EXPECT_EQ(tncBufferRemove(buf.b, c.offset, c.n), c.result);
    EXPECT_EQ(buf.held(), c.left);
    EXPECT_EQ(buf.b->write, buf.b->read + buf.b->length);
    // Held text stays followed by zero bytes.
    for (uint8_t *p = buf.b->write; p < buf.b->start + 6; ++p) EXPECT_EQ(*p, 0);
  }
}

TEST(Buffer, EmptyAndNullCases) {
  Buffer buf(8);
  // On an empty buffer offset 0 equals the length and is still refused, unlike offset 6 of six
  // held bytes above.
  EXPECT_EQ(tncBufferRemove(buf.b, 0, 1), TNC_ERROR_BUFFER_SHORT);
  // Removing nothing succeeds even without a buffer; only a count above zero makes the null
  // pointer an error.
  EXPECT_EQ(tncBufferRemove(nullptr, 0, 0), 0);
  EXPECT_EQ(tncBufferRemove(nullptr, 0, 1), TNC_ERROR_BUFFER_NULL);
  EXPECT_EQ(tncBufferAppend(nullptr, "x", 1), TNC_ERROR_BUFFER_NULL);
  // A null source counts as nothing to append, whatever length is given, so the buffer stays
  // empty.
  EXPECT_EQ(tncBufferAppend(buf.b, nullptr, 4), 0);
  EXPECT_EQ(tncBufferAppendString(buf.b, nullptr), 0);
  EXPECT_EQ(buf.b->length, 0u);
  EXPECT_EQ(tncBufferDelete(nullptr), TNC_ERROR_BUFFER_NULL);
  EXPECT_EQ(tncBufferGetLength(nullptr), 0u);
  EXPECT_EQ(tncBufferGetData(nullptr, 0), nullptr);
}

TEST(Buffer, DataPointerReachesTheWritePositionAndNoFurther) {
  Buffer buf(16);
  ASSERT_EQ(tncBufferAppendString(buf.b, "xyz"), 0);
  EXPECT_EQ(tncBufferGetData(buf.b, 3), buf.b->write);
  EXPECT_EQ(tncBufferGetData(buf.b, 4), nullptr);
  EXPECT_EQ(*tncBufferGetData(buf.b, 3), 0);  // text is followed by a zero byte
}

TEST(Buffer, ResetZeroFillsTheStorage) {
  Buffer buf(16);
  ASSERT_EQ(tncBufferAppendString(buf.b, "secret"), 0);
  ASSERT_EQ(tncBufferReset(buf.b), 0);
  EXPECT_EQ(buf.b->length, 0u);
  EXPECT_EQ(buf.b->read, buf.b->start);
  // Checks the whole capacity, not just the six bytes that were written.
  for (uint32_t i = 0; i < buf.b->capacity; ++i) EXPECT_EQ(buf.b->start[i], 0);
}

TEST(Buffer, WrappedMemoryNeverGrowsAndStaysTheCallers) {
  uint8_t memory[8];
  // A fill other than zero lets the check after the wrap show that the memory was cleared.
  memset(memory, 0xEE, sizeof memory);
  TncDataBuffer *b = nullptr;
  ASSERT_EQ(tncBufferWrap(&b, memory, sizeof memory), 0);
  EXPECT_EQ(memory[0], 0);  // zero-filled by the initial reset
  EXPECT_EQ(tncBufferAppend(b, "abc", 3), 0);
  // 3 + 5 reaches the capacity of 8 and would need growth, which borrowed memory cannot have. The
  // append is refused whole and the first three bytes stay.
  EXPECT_EQ(tncBufferAppend(b, "defgh", 5), TNC_ERROR_BUFFER_BORROWED);
  EXPECT_EQ(b->length, 3u);
  EXPECT_EQ(b->start, memory);
  EXPECT_EQ(tncBufferDelete(b), 0);  // the stack memory is not freed
  EXPECT_EQ(memcmp(memory, "abc", 3), 0);
}
