// Fixtures of the still-image decoder tests: files, reference decodes and
// the comparisons the tests make.
#ifndef STHMB_STILLTESTS_STILL_FIXTURE_H
#define STHMB_STILLTESTS_STILL_FIXTURE_H

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "still_dbuf.h"

namespace still_test {

inline std::vector<uint8_t> read_fixture(const std::string &name) {
  std::ifstream in(std::string(STILL_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Peak signal-to-noise ratio in dB over equal-length byte pictures.
inline double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    double d = static_cast<double>(a[i]) - b[i];
    se += d * d;
  }
  if (se == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

}  // namespace still_test

#endif
