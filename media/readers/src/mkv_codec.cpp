// Matroska codec identification (CodecID to four-character code or WAVE
// format tag) and the codec configuration bytes of a track.
#include <string.h>

#include "mkv_internal.h"
#include "sthmb/sthmb_tag.h"

namespace {
// How a row's code is made.
enum code_kind { kFixed, kNone, kVfw, kReal, kRealAudio, kAcm };

// One line of the tables below. They are scanned from the top and the first match decides, so the
// order of rows matters. The code field is used only by kFixed rows; the other kinds derive the
// value from the CodecID or the private data, or give 0.
struct codec_row {
  const char *literal;
  int shorter;  // compared over the CodecID's length minus this
  code_kind kind;
  uint32_t code;
};

// Packs the first character into the lowest byte, so "AVC1" becomes 0x31435641. The array type
// admits only literals of exactly four characters.
constexpr uint32_t fcc(const char (&s)[5]) {
  return uint32_t{static_cast<uint8_t>(s[0])} | (uint32_t{static_cast<uint8_t>(s[1])} << 8) |
         (uint32_t{static_cast<uint8_t>(s[2])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[3])} << 24);
}

// The tail that shorter cuts off is a placeholder in rows such as "V_REAL/RVxy": for "V_REAL/RV40"
// only the nine characters "V_REAL/RV" are compared. "V_MPEG2" already matches the "V_MPEG1" row
// over five characters, and both rows give 0.
const codec_row kVideoRows[] = {{"V_MS/VFW/FOURCC", 0, kVfw, 0},
                                {"V_REAL/RVxy", 2, kReal, 0},
                                {"V_MPEG1", 2, kNone, 0},
                                {"V_MPEG2", 0, kNone, 0},
                                {"V_THEORA", 0, kFixed, fcc("THEO")},
                                {"V_SNOW", 2, kFixed, fcc("SNOW")},
                                {"V_MPEG4/ISO/ASP", 0, kFixed, fcc("MP4V")},
                                {"V_MPEG4/ISO/AVC", 0, kFixed, fcc("AVC1")}};

const codec_row kAudioRows[] = {{"A_AC3", 0, kFixed, 0x2000},
                                {"A_MPEG/L3", 0, kFixed, 0x0055},
                                {"A_MPEG/L2", 0, kFixed, 0x0050},
                                {"A_MPEG/L1", 0, kFixed, 0x0050},
                                {"A_AAC", 0, kFixed, 0x00FF},
                                {"A_DTS", 0, kFixed, 0x2001},
                                {"A_PCM/INT/LIT", 0, kFixed, 0x0001},
                                {"A_PCM/FLOAT/IEEE", 0, kFixed, 0x0003},
                                {"A_TTA1", 0, kFixed, 0x77A1},
                                {"A_WAVPACK4", 0, kFixed, 0x5756},
                                {"A_VORBIS", 0, kFixed, 0x2674F},
                                {"A_FLAC", 0, kFixed, 0xF1AC},
                                {"A_REAL/xyzt", 4, kRealAudio, 0},
                                {"A_AAC/MAIN", 0, kNone, 0},
                                {"A_MS/ACM", 0, kAcm, 0}};

// The CodecID's first (n - shorter) characters equal the literal's.
bool matches(const char *id, const char *literal, int shorter) {
  size_t n = strlen(id);
  // Guards the subtraction below, which would wrap for an ID shorter than the cut.
  if (n < static_cast<size_t>(shorter)) return false;
  size_t over = n - static_cast<size_t>(shorter);
  // An ID longer than the literal after the cut is refused, so "A_AAC/MAIN" does not match
  // "A_AAC". An ID that is only the beginning of the literal does match.
  return over <= strlen(literal) && memcmp(id, literal, over) == 0;
}

// Gives 0 past the end, since a matched ID can be shorter than its literal: "V_REAL/RV" passes the
// row's comparison but has no characters 9 and 10.
uint8_t at(const char *id, size_t i) {
  return i < strlen(id) ? static_cast<uint8_t>(id[i]) : 0;
}

uint32_t code_of(const codec_row &r, const smkvd_track &t) {
  const char *id = t.codec_id;
  const uint8_t *cp = t.codec_private;
  switch (r.kind) {
    case kFixed:
      return r.code;
    case kNone:
      return 0;
    case kVfw:  // biCompression of the BITMAPINFOHEADER
      // The field occupies bytes 16 to 19, so at least 20 bytes must be present.
      if (t.codec_private_len < 20) return 0;
      return uint32_t{cp[16]} | (uint32_t{cp[17]} << 8) | (uint32_t{cp[18]} << 16) |
             (uint32_t{cp[19]} << 24);
    case kReal:
      // Characters 9 and 10 are the two after "RV", so "V_REAL/RV40" gives the code RV40.
      return 'R' | ('V' << 8) | (uint32_t{at(id, 9)} << 16) | (uint32_t{at(id, 10)} << 24);
    case kRealAudio:
      return uint32_t{at(id, 7)} | (uint32_t{at(id, 8)} << 8) | (uint32_t{at(id, 9)} << 16) |
             (uint32_t{at(id, 10)} << 24);
    case kAcm:  // wFormatTag of the WAVEFORMATEX
      if (t.codec_private_len < 2) return 0;
      return uint32_t{cp[0]} | (uint32_t{cp[1]} << 8);
  }
  return 0;
}

// MPEG-1 Layer III bit rates by index (ISO/IEC 11172-3).
constexpr int32_t kL3Rates[16] = {0,      32000,  40000,  48000,  56000,  64000,  80000,  96000,
                                  112000, 128000, 160000, 192000, 224000, 256000, 320000, 0};
constexpr int32_t kL3Freqs[3] = {44100, 48000, 32000};

void put16(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The first frame header of the track's first block in the first Cluster,
// read through a handle of its own. 0 with the 4 bytes, -1 when none.
int first_mp3_header(smkvd *d, const smkvd_track &t, uint8_t hdr[4]) {
  if (!d->cluster_known) return -1;
  void *h = d->ops.open(&d->ops, 0);
  if (h == nullptr) return -1;
  static_assert(sizeof(win_io) < 4096, "a buffered handle on the stack");
  win_io io;
  wio_init(&io, &d->ops, h);
  // The parsers work on a copy, so the first cluster's record in the reader stays as it is.
  smkvd_cluster c = d->first;
  int rc = -1;
  if (parse_cluster(&io, &c) == 0) {
    uint64_t block, size;
    while (parse_cluster_blockgroup(&io, &block, &size, &c) == 0) {
      wio_seek(&io, block);
      uint64_t number;
      int used;
      uint8_t rel[2], flags;
      if (mkv_read_num(&io, 4, &number, &used) != 0 || wio_read(&io, rel, 2) != 0) break;
      if (number != t.number) continue;
      // The block's own header: the track number, two bytes of relative time and one of flags. A
      // one-byte track number makes it 4.
      uint64_t head = static_cast<uint64_t>(used) + 3;
      // The size test comes first, as size - head below would wrap in a block shorter than its
      // header.
      if (head > size || wio_byte(&io, &flags) != 0) break;
      int lace = smkvd_skip_lacing(&io, flags, size - head);
      if (lace < 0 || head + static_cast<uint64_t>(lace) + 4 > size) break;
      if (wio_read(&io, hdr, 4) == 0) rc = 0;
      break;
    }
  }
  // The loop is left by break and never by return, so the handle opened above is closed on success
  // and failure alike.
  d->ops.close(h);
  return rc;
}

// Fills the 12 bytes that follow WAVEFORMATEX in an MPEGLAYER3WAVEFORMAT, little-endian. The flags
// and the codec delay stay 0.
void mp3_record(const uint8_t hdr[4], uint8_t *out) {
  memset(out, 0, 12);
  put16(out, 1);  // MPEG ID
  uint8_t b = hdr[2];
  int fi = (b >> 2) & 3;
  // Index 3 is reserved and has no entry in kL3Freqs; the block size then stays 0.
  if (fi != 3) {
    // 128000 bit/s at 44100 Hz gives 18432000 / 44100 = 417 bytes, or 418 with the padding bit
    // set.
    int32_t block = 144 * kL3Rates[b >> 4] / kL3Freqs[fi] + ((b & 2) ? 1 : 0);
    put16(out + 6, static_cast<uint32_t>(block));
  }
  put16(out + 8, 1);  // frames per block
}

// The length is reported even without a buffer, so a caller can ask for the size first. No
// capacity is passed in: buf must have room for the length such a call reports.
void copy_out(void *buf, int *len, const uint8_t *src, uint32_t n) {
  *len = static_cast<int>(n);
  if (buf != nullptr && n > 0) memcpy(buf, src, n);
}
}  // namespace

bool smkvd_codec_is(const char *codec_id, const char *literal) {
  return matches(codec_id, literal, 0);
}

// The slot's track must be set before the call. The code stays 0 when the CodecID has neither
// prefix or no row matches.
void smkvd_media_info(smkvd *, smkvds *slot) {
  const smkvd_track &t = *slot->track;
  slot->code = 0;
  const codec_row *rows = nullptr;
  size_t count = 0;
  if (strncmp(t.codec_id, "V_", 2) == 0) {
    rows = kVideoRows;
    count = sizeof kVideoRows / sizeof kVideoRows[0];
  } else if (strncmp(t.codec_id, "A_", 2) == 0) {
    rows = kAudioRows;
    count = sizeof kAudioRows / sizeof kAudioRows[0];
  }
  for (size_t i = 0; i < count; ++i) {
    if (matches(t.codec_id, rows[i].literal, rows[i].shorter)) {
      slot->code = code_of(rows[i], t);
      return;
    }
  }
}

// An error is returned for bad arguments only. Missing or malformed private data gives 0 with a
// length of 0.
extern "C" int smkvd_get_format(smkvd *d, int i, void *buf, int *len) {
  if (!sthmb_tag_ok(d, SMKVD_TAG) || i < 0 || i >= d->track_count || len == nullptr) {
    return SMKVD_ERR_HANDLE;
  }
  *len = 0;
  const smkvd_track &t = d->tracks[i];
  const uint8_t *cp = t.codec_private;
  uint32_t n = t.codec_private_len;
  auto *out = static_cast<uint8_t *>(buf);
  if (t.type == SMKVD_KIND_VIDEO) {
    if (smkvd_codec_is(t.codec_id, "V_MPEG4/ISO/AVC")) {
      // First SPS and first PPS of the decoder configuration record.
      if (n < 8) return 0;
      // Lengths in this record are big-endian. With an SPS of 20 bytes from offset 8, the PPS
      // count is at 28, its length at 29 and 30, and its data from 31. Each step is checked
      // against n before the next read. A PPS of 4 bytes then makes 32 bytes of output, two start
      // codes included.
      uint32_t sps = (uint32_t{cp[6]} << 8) | cp[7];
      if (8 + sps + 3 > n) return 0;
      uint32_t pps = (uint32_t{cp[sps + 9]} << 8) | cp[sps + 10];
      if (sps + 11 + pps > n) return 0;
      *len = static_cast<int>(sps + pps + 8);
      if (out != nullptr) {
        static const uint8_t kStart[4] = {0, 0, 0, 1};
        memcpy(out, kStart, 4);
        memcpy(out + 4, cp + 8, sps);
        memcpy(out + 4 + sps, kStart, 4);
        memcpy(out + 8 + sps, cp + sps + 11, pps);
      }
      return 0;
    }
    if (smkvd_codec_is(t.codec_id, "V_MS/VFW/FOURCC")) return 0;
    copy_out(buf, len, cp, n);
    return 0;
  }
  if (t.type != SMKVD_KIND_AUDIO) return 0;
  if (smkvd_codec_is(t.codec_id, "A_MPEG/L3")) {
    *len = 12;
    uint8_t hdr[4];
    // Without an output buffer the source is not opened, so asking for the size costs no reading.
    if (out != nullptr && first_mp3_header(d, t, hdr) == 0) mp3_record(hdr, out);
    return 0;
  }
  if (smkvd_codec_is(t.codec_id, "A_VORBIS")) {
    // Xiph lacing prefix: packet count minus one, then the sizes but the last.
    if (n < 1) return 0;
    // Walks over the packet sizes without adding them up. Each is a run of 255s closed by a
    // smaller byte: with cp[0] = 2 and sizes 30 and 300, the bytes 30, 255, 45 take h from 1 to 4,
    // where the packets begin back to back.
    uint32_t h = 1;
    for (uint32_t k = 0; k < cp[0]; ++k) {
      while (h < n && cp[h] == 255) ++h;
      if (h >= n) return 0;
      ++h;
    }
    copy_out(buf, len, cp + h, n - h);
    return 0;
  }
  if (smkvd_codec_is(t.codec_id, "A_MS/ACM")) {
    // WAVEFORMATEX is 18 bytes long and only what follows it is handed out; shorter private data
    // is passed on whole.
    if (n >= 18) {
      copy_out(buf, len, cp + 18, n - 18);
    } else {
      copy_out(buf, len, cp, n);
    }
    return 0;
  }
  copy_out(buf, len, cp, n);
  return 0;
}
