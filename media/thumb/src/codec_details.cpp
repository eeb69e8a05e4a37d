// Codec detail flags from MPEG-4 Part 2 or H.264 configuration bytes, and the
// VC-1 sequence-layer header.
#include <string.h>

#include "bytes.h"
#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb.h"

namespace {
bool start_code(const uint8_t *p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 1;
}

// Combines the level byte with one bit for the profile: 00 00 01 67 42 00 1E has profile 66 and
// level 30 and gives 0x11E. An unlisted profile leaves the level alone, and a set cut short gives
// 0.
uint32_t h264_details(const uint8_t *b, int len) {
  for (int i = 0; len - i > 4; ++i) {
    if (!start_code(b + i) || (b[i + 3] & 0x1F) != 7) continue;
    if (len - (i + 4) < 3) return 0;
    uint32_t profile = b[i + 4], level = b[i + 6];
    uint32_t flags = level;
    switch (profile) {
      case 66:
        flags |= 0x100;
        break;
      case 77:
        flags |= 0x200;
        break;
      case 88:
        flags |= 0x400;
        break;
      case 100:
        flags |= 0x800;
        break;
      case 110:
        flags |= 0x1000;
        break;
      case 122:
        flags |= 0x2000;
        break;
      case 144:
        flags |= 0x4000;
        break;
      default:
        break;
    }
    return flags;
  }
  return 0;
}

// Reads a quantisation matrix: bytes until a zero byte or 64 of them.
void skip_matrix(ScmnBsr *r) {
  for (int i = 0; i < 64; ++i) {
    if (scmn_bsr_read(r, 8) == 0) break;
  }
}

// Walks the video object layer header bit by bit, starting just after its start code. Fields have
// no fixed offsets because optional ones shift the rest, so even unused fields must be skipped in
// order.
void vol_details(const uint8_t *p, int len, uint32_t &flags, int &verid) {
  ScmnBsr r;
  scmn_bsr_init(&r, p, len, nullptr);
  scmn_bsr_skip(&r, 1);
  int type = scmn_bsr_read(&r, 8);
  if (flags & 0x8000) {
    if (type == 1) flags = (flags & ~0x8000u) | 0x10;
    if (type == 17) flags = (flags & ~0x8000u) | 0x20;
  }
  // The seven bits hold a 4-bit version id above a 3-bit priority; 0101001 gives 5.
  if (scmn_bsr_read(&r, 1)) verid = (scmn_bsr_read(&r, 7) >> 3) & 15;
  if (scmn_bsr_read(&r, 4) == 15) scmn_bsr_skip(&r, 16);
  if (scmn_bsr_read(&r, 1)) {
    int v = scmn_bsr_read(&r, 4);
    if (v & 2) flags |= 0x20000;
    if (v & 1) {
      scmn_bsr_skip(&r, 16);
      scmn_bsr_skip(&r, 16);
      scmn_bsr_skip(&r, 16);
      scmn_bsr_skip(&r, 15);
      scmn_bsr_skip(&r, 16);
    }
  }
  int shape = scmn_bsr_read(&r, 2);
  scmn_bsr_skip(&r, 1);
  uint32_t res = static_cast<uint32_t>(scmn_bsr_read(&r, 16));
  // Width of a field holding 0 to res - 1: a resolution of 30 needs 5 bits. Values below 2 take
  // the fixed answer, as __builtin_clz(0) is undefined.
  int bits = res < 2 ? 1 : 32 - __builtin_clz(res - 1);
  scmn_bsr_skip(&r, 1);
  if (scmn_bsr_read(&r, 1)) scmn_bsr_skip(&r, bits);
  if (shape == 2) return;
  if (shape == 0) {
    scmn_bsr_skip(&r, 1);
    scmn_bsr_skip(&r, 13);
    scmn_bsr_skip(&r, 1);
    scmn_bsr_skip(&r, 13);
    scmn_bsr_skip(&r, 1);
  }
  if (scmn_bsr_read(&r, 1)) flags |= 0x40000;
  if (scmn_bsr_read(&r, 1) == 0) flags |= 0x80000;
  // Version 1 has a one-bit field here, which can never equal 2, so the flag needs a later
  // version.
  if (scmn_bsr_read(&r, verid == 1 ? 1 : 2) == 2) flags |= 0x400000;
  scmn_bsr_skip(&r, 1);
  if (scmn_bsr_read(&r, 1) == 1) {
    flags |= 0x100000;
    if (scmn_bsr_read(&r, 1)) skip_matrix(&r);
    if (scmn_bsr_read(&r, 1)) skip_matrix(&r);
  }
  if (verid != 1 && scmn_bsr_read(&r, 1) == 1) flags |= 0x200000;
}

uint32_t mpeg4_details(const uint8_t *b, int len) {
  // This bit stays set until vol_details meets object type 1 or 17.
  uint32_t flags = 0x8000;
  int verid = 1;
  for (int i = 0; len - i > 4; ++i) {
    if (start_code(b + i)) {
      uint8_t code = b[i + 3];
      if (code == 0xB0) {
        uint8_t pl = b[i + 4];
        if (pl >= 1 && pl <= 8) {
          // Level 3 gives 0x13, and a byte of 8 wraps to level 0 as 0x10.
          flags |= 0x10 | (pl & 7);
        } else if ((pl >= 0xF0 && pl <= 0xF5) || pl == 0xF7) {
          flags |= 0x20 | (pl & 7);
        } else {
          flags |= 0x8000;
        }
        i += 4;
        continue;
      }
      if (code == 0xB5) {
        uint8_t v = b[i + 4];
        // With the top bit set, the next four bits are the version id, so 0x91 gives 2; otherwise
        // it is 1.
        verid = (v & 0x80) ? (v >> 3) & 15 : 1;
        continue;
      }
      if ((code & 0xF0) == 0x20) {
        vol_details(b + i + 4, len - (i + 4), flags, verid);
        continue;
      }
      if (code == 0xB6) return flags;
    }
    // Matches the H.263 short header, which has no 00 00 01 prefix: a 22-bit start code, then,
    // past the 8-bit temporal reference, the bits 10.
    if (b[i] == 0 && b[i + 1] == 0 && (b[i + 2] & 0xFC) == 0x80 && (b[i + 3] & 3) == 2) {
      return flags | 0x10000;
    }
  }
  return flags;
}
}  // namespace

extern "C" {

uint32_t sthmb_get_details(int codec, const uint8_t *bytes, int length) {
  if (bytes == nullptr || length <= 0) return codec == MT_VID_MPEG4 ? 0x8000 : 0;
  if (codec == MT_VID_H264) return h264_details(bytes, length);
  if (codec == MT_VID_MPEG4) return mpeg4_details(bytes, length);
  return 0;
}

int sthmb_vc1_enc_slm(const uint8_t *struct_c, int length, uint8_t out[36], int width, int height) {
  if (struct_c == nullptr || out == nullptr || length < 4) return STHMB_ERR_ARG;
  out[0] = out[1] = out[2] = 0xFF;
  out[3] = 0xC5;
  // The 4 counts the struct_c bytes that follow and the later 12 counts the zero bytes at the end.
  // Height is stored before width, the reverse of the parameter order.
  sthmb_put_le32(out + 4, 4);
  memcpy(out + 8, struct_c, 4);
  sthmb_put_le32(out + 12, static_cast<uint32_t>(height));
  sthmb_put_le32(out + 16, static_cast<uint32_t>(width));
  sthmb_put_le32(out + 20, 12);
  memset(out + 24, 0, 12);
  return 0;
}
}
