// A bit writer for building small H.264 syntax in the tests.
#ifndef STHMB_VIDEO_TESTS_H264_BITS_H
#define STHMB_VIDEO_TESTS_H264_BITS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Bits are gathered one per vector element, highest first, and packed only by bytes(); the writers
// return the object so that syntax elements chain in stream order. The packed RBSP goes through
// annexb_nal to gain its header and emulation prevention. split_nals strips start codes but keeps
// emulation prevention, so its units can be framed again by annexb or length_records.
class Bits {
 public:
  Bits &u(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back((v >> i) & 1);
    return *this;
  }
  Bits &ue(uint32_t v) {
    // The code is v + 1 in binary behind one zero for each bit after its first: 7 gives x = 8, n =
    // 3 and 0001000. The 64-bit type keeps the largest v from wrapping to 0.
    uint64_t x = static_cast<uint64_t>(v) + 1;
    int n = 0;
    while ((x >> n) > 1) ++n;
    u(0, n);
    for (int i = n; i >= 0; --i) bits_.push_back((x >> i) & 1);
    return *this;
  }
  // Positive values take the odd codes: 1, -1, 2, -2 become 1, 2, 3, 4.
  Bits &se(int32_t v) { return ue(v > 0 ? 2 * v - 1 : -2 * v); }
  Bits &zeros_to_align() {
    while (bits_.size() % 8) bits_.push_back(0);
    return *this;
  }
  Bits &trailing_ones_to_align() {
    while (bits_.size() % 8) bits_.push_back(1);
    return *this;
  }
  Bits &trailing() {
    // The stop bit is written even when already aligned, which then adds a whole byte 0x80.
    bits_.push_back(1);
    while (bits_.size() % 8) bits_.push_back(0);
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<int> bits_;
};

// A NAL unit with its header and emulation prevention, behind a start code.
inline std::vector<uint8_t> annexb_nal(int ref, int type, const std::vector<uint8_t> &rbsp) {
  std::vector<uint8_t> out = {0, 0, 0, 1, static_cast<uint8_t>((ref << 5) | type)};
  int zeros = 0;
  for (uint8_t c : rbsp) {
    // After two zeros a byte of 0 to 3 gets a 03 before it: 00 00 01 becomes 00 00 03 01.
    if (zeros >= 2 && c <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(c);
    zeros = c == 0 ? zeros + 1 : 0;
  }
  return out;
}

// The NAL units of an Annex B stream (without start codes).
inline std::vector<std::vector<uint8_t>> split_nals(const std::vector<uint8_t> &es) {
  std::vector<std::vector<uint8_t>> out;
  size_t i = 0, n = es.size();
  auto start_at = [&](size_t k) {
    return k + 2 < n && es[k] == 0 && es[k + 1] == 0 && es[k + 2] == 1;
  };
  while (i < n && !start_at(i)) ++i;
  while (i < n) {
    i += 3;
    size_t j = i;
    while (j < n && !start_at(j)) ++j;
    // Zeros before the next start code are padding or its fourth byte; the stop bit keeps an RBSP
    // from ending in a zero byte.
    size_t end = j;
    while (end > i && es[end - 1] == 0) --end;
    out.emplace_back(es.begin() + i, es.begin() + end);
    i = j;
  }
  return out;
}

// SPS, PPS and the slices' RBSPs as an IDR access unit in start-code form.
inline std::vector<uint8_t> idr_unit(const std::vector<uint8_t> &sps,
                                     const std::vector<uint8_t> &pps,
                                     const std::vector<std::vector<uint8_t>> &slices) {
  std::vector<uint8_t> out = annexb_nal(3, 7, sps);
  std::vector<uint8_t> p = annexb_nal(3, 8, pps);
  out.insert(out.end(), p.begin(), p.end());
  for (const auto &sl : slices) {
    std::vector<uint8_t> n = annexb_nal(3, 5, sl);
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

// The length is four bytes, big-endian, and does not count itself: 300 bytes give 00 00 01 2C.
inline std::vector<uint8_t> length_records(const std::vector<std::vector<uint8_t>> &nals) {
  std::vector<uint8_t> out;
  for (const auto &n : nals) {
    uint32_t l = static_cast<uint32_t>(n.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(l >> s));
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

inline std::vector<uint8_t> annexb(const std::vector<std::vector<uint8_t>> &nals) {
  std::vector<uint8_t> out;
  for (const auto &n : nals) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

#endif
