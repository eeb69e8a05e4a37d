// MPEG-4 Part 2 headers written field by field for the decoder tests, on
// the H.263 tests' bit writer.
#ifndef STHMB_VIDEO_TESTS_MPEG4_BITS_H
#define STHMB_VIDEO_TESTS_MPEG4_BITS_H

#include "h263_bits.h"

struct Mpeg4Vol {
  int width = 176, height = 144;
  int interlaced = 0, obmc_disable = 1, sprite = 0, shape = 0;
  int quant_type = 0;
  std::vector<int> intra_matrix;  // written when not empty, 0 included as given
  int resync_disable = 1, data_partitioned = 0;
};

struct Mpeg4Bits : H263Bits {
  void stuffing() {
    put(0, 1);
    while (used != 8) put(1, 1);
  }
  void vos_vo() {
    put(0x1B0, 32);
    put(3, 8);
    put(0x1B5, 32);
    put(0, 1);
    put(1, 4);
    put(0, 1);
    stuffing();
    put(0x100, 32);
  }
  void vol(const Mpeg4Vol &v) {
    put(0x120, 32);
    put(1, 9);
    put(0, 1);
    put(1, 4);
    put(0, 1);
    put(v.shape, 2);
    put(1, 1);
    put(25, 16);
    put(1, 1);
    put(0, 1);
    put(1, 1);
    put(v.width, 13);
    put(1, 1);
    put(v.height, 13);
    put(1, 1);
    put(v.interlaced, 1);
    put(v.obmc_disable, 1);
    put(v.sprite, 1);
    put(0, 1);
    put(v.quant_type, 1);
    if (v.quant_type) {
      put(!v.intra_matrix.empty(), 1);
      for (int x : v.intra_matrix) put(x, 8);
      put(0, 1);
    }
    put(1, 1);  // complexity estimation disabled
    put(v.resync_disable, 1);
    put(v.data_partitioned, 1);
    if (v.data_partitioned) put(0, 1);
    put(0, 1);
    stuffing();
  }
  // VOP header with intra_dc_vlc_thr 0 (DC VLC always).
  void vop(int quant, int type = 0, int coded = 1) {
    put(0x1B6, 32);
    put(type, 2);
    put(0, 1);
    put(1, 1);
    put(0, 5);
    put(1, 1);
    put(coded, 1);
    if (!coded) {
      stuffing();
      return;
    }
    if (type == 1) put(0, 1);
    put(0, 3);
    put(quant, 5);
    if (type != 0) put(1, 3);
  }
  // An INTRA macroblock: MCBPC 1, ac_pred 0, CBPY 0011, six DC
  // differentials of 0 (luma "011", chroma "11").
  void mb_dc0() {
    code("1");
    put(0, 1);
    code("0011");
    for (int i = 0; i < 4; ++i) code("011");
    code("11");
    code("11");
  }
};

#endif
