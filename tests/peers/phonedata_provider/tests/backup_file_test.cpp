// The stand-in provider's backup files: what is written reads back, and a
// file that is cut, altered or inconsistent anywhere is refused.
#include "phonedata/backup_file.h"

#include <gtest/gtest.h>

namespace {

using phonedata::Store;

// Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
std::string be32(uint32_t v) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
  return out;
}

// A file from its parts, with the CRC computed over them.
std::string file(const std::string &head, const std::string &records) {
  std::string bytes = head + records;
  // Because the CRC matches whatever parts are given, a refused case fails on its own
  // inconsistency and not on the checksum.
  return bytes +
         be32(phonedata::crc32(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
}

// Sixteen bytes: the magic, a word with the version in its high half and the kind in its low half,
// the next identifier and the record count. Version 1 with kind 8 gives 0x00010008.
std::string head(uint32_t kind, uint32_t next, uint32_t count, uint32_t version = 1) {
  std::string h = "PDBK";
  h += be32((version << 16) | kind);
  return h + be32(next) + be32(count);
}

std::string record(uint32_t id, const std::string &text) {
  return be32(id) + be32(static_cast<uint32_t>(text.size())) + text;
}

TEST(BackupFile, WhatIsWrittenReadsBack) {
  // 0xCBF43926 is the well-known check value of the standard CRC-32 for these nine digits.
  EXPECT_EQ(phonedata::crc32(reinterpret_cast<const uint8_t *>("123456789"), 9), 0xCBF43926u);
  Store s;
  s.add("BEGIN:VCARD\r\nN:a\r\nEND:VCARD");
  s.add(std::string(70000, 'x'));
  // The explicit length keeps the NUL byte, which would otherwise end the string at once. The
  // 70000 bytes above need a length wider than 16 bits.
  s.add(std::string("\0\xff", 2));
  // Leaves identifiers 2 and 3 with 4 as the next one, so the gap must survive the round trip
  // without renumbering.
  s.remove(1);
  std::string bytes = phonedata::encodeBackupFile(1, s);
  std::optional<Store> back = phonedata::decodeBackupFile(1, bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->items, s.items);
  EXPECT_EQ(back->nextId, 4);
  EXPECT_FALSE(phonedata::decodeBackupFile(2, bytes));  // another kind's file
  // Every cut of the file is refused.
  for (size_t n = 0; n < 40; ++n) EXPECT_FALSE(phonedata::decodeBackupFile(1, bytes.substr(0, n)));
  EXPECT_FALSE(phonedata::decodeBackupFile(1, bytes.substr(0, bytes.size() - 1)));
  // Every flipped bit of a small file is refused (the CRC, or the checks).
  Store one;
  one.add("ev");
  std::string small = phonedata::encodeBackupFile(4, one);
  for (size_t i = 0; i < small.size() * 8; ++i) {
    std::string bad = small;
    // Bit i lies in byte i / 8 at position i % 8: i = 10 flips bit 2 of byte 1.
    bad[i / 8] = static_cast<char>(bad[i / 8] ^ (1 << (i % 8)));
    EXPECT_FALSE(phonedata::decodeBackupFile(4, bad)) << i;
  }
}

// The sizes are picked at the edges of the arithmetic. A count of 0x20000000 times the 8-byte
// record header is 2^32, which wraps to 0 in 32 bits, and identifier 0x7FFFFFFF has no successor
// in a signed 32-bit integer.
TEST(BackupFile, InconsistentFilesAreRefused) {
  struct Case {
    const char *what;
    std::string bytes;
    bool reads;
  } cases[] = {
      {"empty store", file(head(8, 1, 0), ""), true},
      {"two records", file(head(8, 9, 2), record(3, "a") + record(7, "")), true},
      {"next identifier below the last is raised", file(head(8, 2, 1), record(5, "a")), true},
      {"no magic", "PDBX" + file(head(8, 1, 0), "").substr(4), false},
      {"another version", file(head(8, 1, 0, 2), ""), false},
      {"count beyond what the bytes hold", file(head(8, 1, 0x20000000), record(1, "a")), false},
      {"count one more than the records", file(head(8, 1, 2), record(1, "a")), false},
      {"length past the end", file(head(8, 1, 1), be32(1) + be32(1000) + "abc"), false},
      {"length of 2^32 - 1", file(head(8, 1, 1), be32(1) + be32(0xFFFFFFFF) + "abc"), false},
      {"identifier 0", file(head(8, 1, 1), record(0, "a")), false},
      {"negative identifier", file(head(8, 1, 1), record(0x80000000u, "a")), false},
      {"identifiers out of order", file(head(8, 1, 2), record(5, "a") + record(2, "b")), false},
      {"a repeated identifier", file(head(8, 1, 2), record(5, "a") + record(5, "b")), false},
      {"bytes after the records", file(head(8, 1, 1), record(1, "a") + "z"), false},
      {"next identifier negative", file(head(8, 0x80000000u, 0), ""), false},
      {"the largest identifier leaves no next one", file(head(8, 2, 1), record(0x7FFFFFFF, "a")),
       false},
      {"wrong CRC", head(8, 1, 0) + be32(0), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Store> s = phonedata::decodeBackupFile(8, c.bytes);
    EXPECT_EQ(s.has_value(), c.reads);
    // An empty store has no last item to compare with. For the raised case, a header saying 2 with
    // a record 5 must yield at least 6.
    if (s && !s->items.empty()) {
      EXPECT_GT(s->nextId, s->items.rbegin()->first);
    }
  }
}

}  // namespace
