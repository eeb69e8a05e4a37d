// Reading the committed fixtures of the media tests.
#ifndef MEDIA_TESTS_FIXTURE_FILE_H
#define MEDIA_TESTS_FIXTURE_FILE_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace media_test {

// Loads a fixture from the MEDIA_FIXTURES directory into memory and reads it forward through a
// cursor that stops at the end of the data. A file that cannot be opened yields an empty vector.
inline std::string fixture_path(const std::string &name) {
  return std::string(MEDIA_FIXTURES) + "/" + name;
}

inline std::vector<uint8_t> read_fixture(const std::string &name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bounded little-endian reading through a fixture.
class FixtureReader {
 public:
  // Keeps a reference, not a copy, so the vector must outlive the reader.
  explicit FixtureReader(const std::vector<uint8_t> &d) : d_(d) {}
  bool has(size_t n) const { return pos_ + n <= d_.size(); }
  // Past the end it returns 0 and leaves the position alone; callers tell that from a real 0 with
  // has().
  uint8_t u8() { return has(1) ? d_[pos_++] : 0; }
  uint16_t u16() {
    // The low byte is read in its own statement to fix the order: bytes 34 12 give 0x1234.
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  std::vector<uint8_t> take(size_t n) {
    if (!has(n)) {
      // A short read uses up the rest, so later reads fail too instead of resuming mid-record.
      pos_ = d_.size();
      return {};
    }
    std::vector<uint8_t> out(d_.begin() + static_cast<ptrdiff_t>(pos_),
                             d_.begin() + static_cast<ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
  }

 private:
  const std::vector<uint8_t> &d_;
  size_t pos_ = 0;
};

}  // namespace media_test

#endif
