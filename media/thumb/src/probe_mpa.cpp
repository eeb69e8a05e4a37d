// MPEG audio probe: two consecutive frame headers within a 4096-byte window,
// after any ID3v2 tags.
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sthmb/sthmb_probe.h"

namespace {
constexpr int kWindow = 4096;

// Rates in kbit/s, by layer and then by the header's 4-bit index. Index 0 is free format; index 15
// is rejected by header_ok.
const uint16_t kRateV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};     // layer III
const uint16_t kRateV2[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};      // layers II, III
// The row is the raw version field: 0 is MPEG 2.5, 1 is reserved, 2 is MPEG-2 and 3 is MPEG-1.
const uint32_t kSampleRate[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// Rejects reserved values, so that frame_size never divides by a zero rate. MPEG 2.5 passes with
// layer III only, which is layer field 1.
bool header_ok(uint32_t w) {
  uint32_t version = (w >> 19) & 3, layer = (w >> 17) & 3;
  return (w >> 21) == 0x7FF && version != 1 && layer != 0 && ((w >> 12) & 15) != 15 &&
         ((w >> 10) & 3) != 3 && !(version == 0 && layer != 1);
}

// Frame size in bytes by the header, with padding; 0 for free format.
int frame_size(uint32_t w) {
  // Needs a word that passed header_ok. MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 144 *
  // 128000 / 44100 = 417 bytes, or 418 with padding.
  uint32_t version = (w >> 19) & 3, layer = (w >> 17) & 3;
  uint32_t index = (w >> 12) & 15, rate = kSampleRate[version][(w >> 10) & 3];
  bool v1 = version == 3;
  uint32_t kbps;
  if (v1) {
    kbps = kRateV1[3 - layer][index];
  } else {
    kbps = kRateV2[layer == 3 ? 0 : 1][index];
  }
  uint32_t bits = kbps * 1000;
  int size;
  if (layer == 3) {
    size = static_cast<int>(12 * bits / rate) * 4;
  } else if (layer == 2 || v1) {
    size = static_cast<int>(144 * bits / rate);
  } else {
    size = static_cast<int>(72 * bits / rate);
  }
  if (size <= 4) return 0;
  if (w & 0x200) size += layer == 3 ? 4 : 1;
  return size;
}

uint32_t word_at(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// One pass over the window from its start; MT_FILE_UNKNOWN, a layer code, or
// 1 when an ID3v2 tag was skipped and the next window must be read.
int scan(const uint8_t *win, int n, int64_t win_pos, const mfal_ops *io, void *handle) {
  uint32_t w = 0;
  for (int i = 0; i < n; ++i) {
    // w holds the last four bytes, so from i = 3 on it is the word that starts at off.
    w = w << 8 | win[i];
    if (i < 3) continue;
    int off = i - 3;
    if ((w >> 8) == 0x494433 && (w & 0xFF) >= 2 && (w & 0xFF) <= 4) {
      if (off + 10 > n) return MT_FILE_UNKNOWN;
      const uint8_t *h = win + off;
      int64_t size =
          (int64_t)(h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F);
      size += 10;
      // The read has already moved the handle, so the tag is found again by its absolute position.
      // Each skip covers at least 10 bytes, so the caller's loop moves forward.
      int64_t tag_pos = win_pos + off;
      if (io->seek(handle, &tag_pos) != 0 || io->skip(handle, &size) != 0) {
        return MT_FILE_UNKNOWN;
      }
      return 1;
    }
    if (!header_ok(w)) continue;
    int size = frame_size(w);
    if (size == 0) continue;
    // A first header whose successor would fall outside the window or the bytes read ends the
    // scan.
    if (off + 4 + size > kWindow - 1 || off + size + 4 > n) return MT_FILE_UNKNOWN;
    uint32_t next = word_at(win + off + size);
    // Sync bits met by chance are dropped here, and the search goes on at the next byte.
    if (!header_ok(next)) continue;
    switch ((next >> 17) & 3) {
      case 1:
        return MT_AUD_MP3;
      case 2:
        return MT_AUD_MP2;
      default:
        return MT_AUD_MP1;
    }
  }
  return MT_FILE_UNKNOWN;
}
}  // namespace

extern "C" int sthmb_probe_mp123(const uint8_t[16], const mfal_ops *io, void *handle) {
  int64_t start;
  if (io->tell(handle, &start) != 0) return MT_FILE_UNKNOWN;
  auto *win = static_cast<uint8_t *>(sthmb_malloc(kWindow));
  int type = MT_FILE_UNKNOWN;
  if (win != nullptr) {
    for (;;) {
      int64_t win_pos;
      if (io->tell(handle, &win_pos) != 0) break;
      int n = io->read(handle, win, kWindow);
      if (n <= 0) break;
      int r = scan(win, n, win_pos, io, handle);
      if (r != 1) {
        type = r;
        break;
      }
    }
    sthmb_free(win);
  }
  // Reached after a failed allocation or read as well, so the caller gets its position back.
  io->seek(handle, &start);
  return type;
}
