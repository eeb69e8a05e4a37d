// Reads the reference decoder's coefficient dumps (fixtures/coef_dump.py):
// per macroblock its position and six blocks of 64 values, natural order.
#ifndef STHMB_VIDEO_TESTS_COEF_DUMP_H
#define STHMB_VIDEO_TESTS_COEF_DUMP_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct DumpMb {
  int x, y;
  std::array<std::array<int, 64>, 6> blk;
};

inline std::vector<DumpMb> read_coef_dump(const std::string &path) {
  std::vector<DumpMb> out;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("MB ", 0) != 0) continue;
    DumpMb mb{};
    sscanf(line.c_str(), "MB %d %d", &mb.x, &mb.y);
    for (int b = 0; b < 6 && std::getline(f, line); ++b) {
      std::istringstream s(line);
      std::string item;
      while (s >> item) {
        size_t eq = item.find('=');
        mb.blk[b][atoi(item.substr(0, eq).c_str())] = atoi(item.substr(eq + 1).c_str());
      }
    }
    out.push_back(mb);
  }
  return out;
}

// Offsets of the six blocks in a work block of 16 x 24 values.
inline int coef_block_offset(int b) {
  static const int kOff[6] = {0, 8, 128, 136, 256, 264};
  return kOff[b];
}

inline int coef_sat(int v) {
  return v < -2048 ? -2048 : v > 2047 ? 2047 : v;
}

// One macroblock's coefficients as a decoder hands them to the transform.
struct HookMb {
  std::array<int16_t, 384> coef;
  int quant;
  int x, y;
};

// A decoder's coefficient hook that appends to the std::vector<HookMb> it
// is given as context.
template <typename Handle, typename Mb>
void hook_collect(void *ctx, const Handle *, const Mb *mb) {
  HookMb m;
  memcpy(m.coef.data(), mb->m.coef, sizeof mb->m.coef);
  m.quant = mb->m.quant;
  m.x = mb->m.mb_x;
  m.y = mb->m.mb_y;
  static_cast<std::vector<HookMb> *>(ctx)->push_back(m);
}

#endif
