// MPEG audio frame headers: the tables of ISO/IEC 11172-3 and 13818-3
// (sample rates, bit rates, frame sizes precomputed, samples per frame) and
// the header test and decoder the frame search uses.
#include "audio_internal.h"

namespace {
// Version bits 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5 -> table row 0, 1, 2.
constexpr int kRow[4] = {2, -1, 1, 0};

// Rows follow kRow and columns the two sample-rate bits; the value 3 has no column, so it must be
// refused before the lookup.
constexpr int32_t kRate[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Bit rates in kbit/s by [MPEG-1 or not][layer - 1][index 0-14].
constexpr int16_t kKbps[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

constexpr int32_t frame_bytes(int row, int layer, int br, int sr) {
  if (row == 2 && layer != 3) return 0;  // MPEG-2.5 has only layer III
  int64_t bps = int64_t{kKbps[row == 0 ? 0 : 1][layer - 1][br]} * 1000;
  int64_t rate = kRate[row][sr];
  if (layer == 1) return static_cast<int32_t>(4 * (12 * bps / rate));
  if (layer == 2 || row == 0) return static_cast<int32_t>(144 * bps / rate);
  return static_cast<int32_t>(72 * bps / rate);
}

// The largest entry is 1728 (Layer II, 384 kbit/s at 32000 Hz), so 16 bits hold them all; padding
// is added later by the decoder.
struct size_table {
  int16_t v[3][3][15][3];  // [row][layer - 1][bit-rate index][sample-rate index]
};

constexpr size_table make_sizes() {
  size_table t{};
  for (int row = 0; row < 3; ++row)
    for (int layer = 1; layer <= 3; ++layer)
      for (int br = 0; br < 15; ++br)
        for (int sr = 0; sr < 3; ++sr)
          t.v[row][layer - 1][br][sr] = static_cast<int16_t>(frame_bytes(row, layer, br, sr));
  return t;
}

constexpr size_table kSizes = make_sizes();
static_assert(kSizes.v[0][2][9][0] == 417, "128 kbit/s at 44100 Hz, layer III");
}  // namespace

// Takes the raw version bits; the range test must come before kRow[version] is read.
int32_t smp123fd_rate_of(int version, int index) {
  if (version < 0 || version > 3 || kRow[version] < 0 || index < 0 || index > 2) return 0;
  return kRate[kRow[version]][index];
}

int32_t smp123fd_kbps_of(int version, int layer, int index) {
  if (version < 0 || version > 3 || kRow[version] < 0 || layer < 1 || layer > 3 || index < 0 ||
      index > 14) {
    return 0;
  }
  return kKbps[kRow[version] == 0 ? 0 : 1][layer - 1][index];
}

// The first comparison holds only if the top eleven bits are set. Bit-rate index 0 passes here but
// not in smp123fd_decode, so such a header can confirm the frame before it without being returned
// as a frame itself.
bool smp123fd_header_test(uint32_t h) {
  return h >= 0xFFE00000u && ((h >> 19) & 3) != 1 && ((h >> 17) & 3) != 0 &&
         ((h >> 12) & 15) != 15 && ((h >> 10) & 3) != 3;
}

bool smp123fd_decode(uint32_t h, smp123fd_hdr *out) {
  if (!smp123fd_header_test(h)) return false;
  int version = static_cast<int>((h >> 19) & 3);
  int row = kRow[version];
  int layer = 4 - static_cast<int>((h >> 17) & 3);
  int br = static_cast<int>((h >> 12) & 15);
  int sr = static_cast<int>((h >> 10) & 3);
  int32_t size = kSizes.v[row][layer - 1][br][sr];
  // Size 0 means bit-rate index 0 or an MPEG-2.5 layer other than III. Callers skip and divide by
  // the size, so it must not get out.
  if (size == 0) return false;
  out->version = version;
  out->layer = layer;
  out->sample_rate = kRate[row][sr];
  out->byte_rate = kKbps[row == 0 ? 0 : 1][layer - 1][br] * 1000 / 8;
  out->samples = layer == 1 ? 384 : (layer == 2 || row == 0 ? 1152 : 576);
  out->channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  if ((h >> 9) & 1) size += layer == 1 ? 4 : 1;
  out->size = size;
  // Units of 100 ns, truncated: 1152 samples at 44100 Hz last 261224. The product passes 32 bits,
  // hence the 64-bit operand.
  out->duration = int64_t{out->samples} * 10000000 / out->sample_rate;
  return true;
}
