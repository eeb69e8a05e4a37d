// A bit writer for the H.263 decoder tests: picture, Sorenson and
// macroblock syntax written field by field.
#ifndef STHMB_VIDEO_TESTS_H263_BITS_H
#define STHMB_VIDEO_TESTS_H263_BITS_H

#include <stdint.h>

#include <string>
#include <vector>

struct H263Bits {
  std::vector<uint8_t> bytes;
  int used = 8;  // bits used in the last byte

  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      bytes.back() |= static_cast<uint8_t>(((v >> i) & 1) << (7 - used));
      ++used;
    }
  }
  void code(const std::string &bits) {
    for (char c : bits) put(c == '1', 1);
  }
  void align() {
    while (used != 8) put(0, 1);
  }

  // Picture start code, TR and PTYPE with a plain source format 1..5.
  void plain(int fmt, int pquant, int pct = 0, int extra = 0) {
    put(1, 17);
    put(0, 5);
    put(0, 8);
    put(0x80 | fmt, 8);
    put((pct << 4) | extra, 5);
    put(pquant, 5);
    put(0, 1);  // CPM
    put(0, 1);  // PEI
  }
  // PLUSPTYPE with UFEP 1: opp holds the 11 option bits PCF..MQ (PCF =
  // 0x400, MQ = 0x001), mpp the RPR, RRU and RTYPE bits.
  void plus(int fmt, int opp, int pquant, int pct = 0, int mpp = 0, int pwi = 0, int phi = 0) {
    put(1, 17);
    put(0, 5);
    put(0, 8);
    put(0x87, 8);
    put(1, 3);
    put(fmt, 3);
    put(opp, 11);
    put(8, 4);
    put(pct, 3);
    put(mpp, 3);
    put(1, 3);
    put(0, 1);  // CPM
    if (fmt == 6) {
      put(2, 4);  // PAR 12:11
      put(pwi, 9);
      put(1, 1);
      put(phi, 9);
    }
    if (opp & 0x400) put(0, 10);  // clock and ETR
    if (opp & 0x200) put(1, 1);   // UUI
    if (opp & 0x010) put(0, 2);   // SSS
    put(pquant, 5);
    put(0, 1);  // PEI
  }
  // Sorenson header; size code 0 and 1 take w and h.
  void sorenson(int size_code, int w, int h, int quant, int type = 0) {
    put(1, 17);
    put(1, 5);
    put(0, 8);
    put(size_code, 3);
    if (size_code == 0) {
      put(w, 8);
      put(h, 8);
    } else if (size_code == 1) {
      put(w, 16);
      put(h, 16);
    }
    put(type, 2);
    put(0, 1);
    put(quant, 5);
    put(0, 1);
  }
  // An INTRA macroblock without coefficients: MCBPC 1, CBPY 0011, six DCs.
  void mb_dc(int dc) {
    code("1");
    code("0011");
    for (int i = 0; i < 6; ++i) put(dc, 8);
  }
  // The same with advanced intra coding (INTRA_MODE 0, no INTRADC).
  void mb_aic_empty() {
    code("1");
    code("0");
    code("0011");
  }
};

#endif
