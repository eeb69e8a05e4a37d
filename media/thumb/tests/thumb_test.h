// Helpers of the front end's tests: memory sources, fixtures, pictures.
#ifndef MEDIA_THUMB_TESTS_THUMB_TEST_H
#define MEDIA_THUMB_TESTS_THUMB_TEST_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sthmb/sthmb.h"

namespace thumb_test {

inline std::string fixture(const std::string &name) {
  return std::string(THUMB_FIXTURES) + "/" + name;
}

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bitb as_bitb(std::vector<uint8_t> &bytes, int type = 0) {
  bitb b{};
  b.data = bytes.data();
  b.length = static_cast<int64_t>(bytes.size());
  b.type = type;
  return b;
}

// A memory table over bytes, as sthmb_open_bitb builds it.
struct MemTable {
  sthmb_memsrc src{};
  mfal_ops ops{};
  explicit MemTable(std::vector<uint8_t> &bytes) {
    src.data = bytes.data();
    src.size = static_cast<int64_t>(bytes.size());
    ops.open = sthmb_bitb_open;
    ops.close = sthmb_bitb_close;
    ops.read = sthmb_bitb_read;
    ops.write = sthmb_bitb_write;
    ops.tell = sthmb_bitb_tell;
    ops.seek = sthmb_bitb_seek;
    ops.skip = sthmb_bitb_skip;
    ops.size = sthmb_bitb_size;
    ops.priv = &src;
  }
};

// The detected type of bytes, or the error code of detection.
inline int detect(std::vector<uint8_t> bytes) {
  MemTable t(bytes);
  void *h = t.ops.open(&t.ops, 0);
  int type = 0;
  int rc = sthmb_get_file_type(&t.ops, h, &type);
  int64_t pos = -1;
  t.ops.tell(h, &pos);
  t.ops.close(h);
  if (rc != 0) return rc;
  if (pos != 0) return -999;  // a probe moved the position
  return type;
}

// The bytes of a literal, embedded zero bytes included.
template <size_t N>
std::vector<uint8_t> bytes_of(const char (&text)[N]) {
  return std::vector<uint8_t>(text, text + N - 1);
}

}  // namespace thumb_test

#endif
