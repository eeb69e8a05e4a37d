// FLV stream headers: the first tags of a stream give its codec, picture
// size or sample format and its configuration bytes, through one reader per
// codec (video by CodecID, audio by SoundFormat); AVC configuration records
// become start-code form with the picture size from their first SPS.
#include <stdlib.h>
#include <string.h>

#include "audio_internal.h"
#include "flv_internal.h"

extern "C" {
// Indexed by CodecID and parallel to kVideo below; video_pass checks the id against 7 before using
// either table.
const uint32_t sflvd_video_fcc[8] = {FLV_FCC('u', 'n', 'k', 'n'), FLV_FCC('j', 'p', 'e', 'g'),
                                     FLV_FCC('h', '2', '6', '3'), FLV_FCC('s', 'c', 'r', 'n'),
                                     FLV_FCC('v', 'p', '6', ' '), FLV_FCC('v', 'p', '6', 'a'),
                                     FLV_FCC('s', 'c', 'r', '2'), FLV_FCC('h', '2', '6', '4')};
// Indexed by the 4-bit SoundFormat, so 16 entries cover whatever the field can hold. Formats 2 and
// 14 share a code because both are MP3.
const uint32_t sflvd_audio_fcc[16] = {FLV_FCC('l', 'p', 'c', 'm'),
                                      FLV_FCC('a', 'p', 'c', 'm'),
                                      0x55,
                                      FLV_FCC('l', 'l', 'p', 'c'),
                                      FLV_FCC('n', 'm', '1', '6'),
                                      FLV_FCC('n', 'm', '8', ','),
                                      FLV_FCC('n', 'm', ' ', ' '),
                                      FLV_FCC('a', 'l', 'a', 'w'),
                                      FLV_FCC('m', 'l', 'a', 'w'),
                                      0,
                                      kFlvAacTag,
                                      FLV_FCC('s', 'p', 'x', ','),
                                      0,
                                      0,
                                      0x55,
                                      FLV_FCC('d', 'v', 's', 'p')};
// Indexed by the 2-bit SoundRate. These are nominal values; the MP3 and AAC readers replace them
// with the rate from the codec's own header.
const int32_t sflvd_sound_rate[4] = {5000, 11000, 22000, 44000};
}

namespace {
// A reader gets the body just after the tag's codec byte or nibbles. For video, 0 or 1 ends the
// search and -1 moves on to another tag; for audio, a nonzero result fails the stream.
typedef int (*sh_reader)(int codec, sflvd_sh *sh, sflvd_rdbuf *rb);

int32_t sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// ok is cleared on a failed read and not set again, so a caller can do a run of reads and check it
// once at the end.
uint32_t bits(sflvd_rdbuf *rb, int n, bool *ok) {
  uint32_t v = 0;
  if (sflvd_rdbuf_bits(rb, n, &v) != 0) *ok = false;
  return v;
}

// Video keeps width and height in the two fields that audio uses for sample rate and sample size.
void set_size(sflvd_sh *sh, int64_t w, int64_t h) {
  sh->size_or_rate = sat32(w);
  sh->height_or_bits = sat32(h);
}

// The rest of the body as the configuration bytes.
int sh_rest(int, sflvd_sh *sh, sflvd_rdbuf *rb) {
  int n = sflvd_rdbuf_remained(rb);
  // The video pass may run a reader on several tags, so bytes kept from an earlier one are freed
  // first.
  free(sh->config);
  sh->config = nullptr;
  sh->config_len = 0;
  // An empty body counts as success, with a null config and length 0.
  if (n <= 0) return 0;
  sh->config = static_cast<uint8_t *>(malloc(static_cast<size_t>(n)));
  if (sh->config == nullptr) return -1;
  sflvd_rdbuf_read(rb, sh->config, n);
  sh->config_len = n;
  return 0;
}

int sh_scrn(int codec, sflvd_sh *sh, sflvd_rdbuf *rb) {
  bool ok = true;
  // CodecID 6 has one more byte before the sizes.
  if (codec == 6) bits(rb, 8, &ok);
  bits(rb, 4, &ok);
  // Each size is the low 12 bits of a 16-bit field: the bytes 12 80 give 0x280, a width of 640.
  uint32_t w = bits(rb, 12, &ok);
  bits(rb, 4, &ok);
  uint32_t h = bits(rb, 12, &ok);
  if (!ok || w == 0 || h == 0) return -1;
  set_size(sh, w, h);
  return 0;
}

// The first byte holds the amounts to cut from the right and bottom of a picture counted in
// 16-pixel blocks. The frame header follows, and it carries the size in key frames alone.
int sh_vp6(int codec, sflvd_sh *sh, sflvd_rdbuf *rb) {
  bool ok = true;
  uint32_t hadj = bits(rb, 4, &ok);
  uint32_t vadj = bits(rb, 4, &ok);
  // CodecID 5, VP6 with alpha, has a 24-bit offset before the frame header.
  if (codec == 5) bits(rb, 24, &ok);
  uint32_t inter = bits(rb, 1, &ok);
  bits(rb, 6, &ok);
  uint32_t marker = bits(rb, 1, &ok);
  // An inter frame has no size, so -1 sends the pass on to the next video tag.
  if (!ok || inter != 0) return -1;
  bits(rb, 5, &ok);
  uint32_t version2 = bits(rb, 2, &ok);
  bits(rb, 1, &ok);
  // The 16-bit offset is present under just these two conditions; misjudging it would shift the
  // size bytes that follow.
  if (marker == 1 || version2 == 0) bits(rb, 16, &ok);
  bits(rb, 8, &ok);
  bits(rb, 8, &ok);
  uint32_t rows = bits(rb, 8, &ok);
  uint32_t cols = bits(rb, 8, &ok);
  if (!ok) return -1;
  // 40 columns with no adjustment give 640, and 23 rows with an adjustment of 8 give 368 - 8 =
  // 360.
  int64_t w = int64_t{cols} * 16 - hadj, h = int64_t{rows} * 16 - vadj;
  if (w <= 0 || h <= 0) return -1;
  set_size(sh, w, h);
  return 0;
}

int sh_h263(int, sflvd_sh *sh, sflvd_rdbuf *rb) {
  int32_t w = 0, h = 0;
  if (sflvd_h263_read(rb, &w, &h) != 0) return -1;
  set_size(sh, w, h);
  return 0;
}

// Turns the sequence header packet into start-code form. A picture packet (type 1) returns -1 so
// the search goes on; other failures return 1, which ends the search and leaves the size to the
// metadata.
int sh_avc(int, sflvd_sh *sh, sflvd_rdbuf *rb) {
  uint8_t type;
  uint32_t cts;
  if (sflvd_rdbuf_byte(rb, &type) != 0 || sflvd_rdbuf_int24(rb, &cts) != 0) return 1;
  if (type == 1) return -1;
  if (type != 0) return 1;
  int size = 0, consumed = 0;
  // The first call has no output buffer and just measures the converted size and the bytes read.
  // After the rewind by that count, the second call reads the same record again, writes the sets
  // and parses the SPS.
  if (sh_video_avc_dec_cfg(sh, rb, nullptr, &size, nullptr, &consumed) != 0) return 1;
  if (size <= 0) return 0;
  auto *cfg = static_cast<uint8_t *>(malloc(static_cast<size_t>(size)));
  if (cfg == nullptr) return 1;
  sflvd_rdbuf_rewind(rb, consumed);
  if (sh_video_avc_dec_cfg(sh, rb, cfg, &size, nullptr, nullptr) != 0) {
    free(cfg);
    return 1;
  }
  // The former bytes are dropped once the new ones are complete, so a failed conversion leaves
  // config as it was.
  free(sh->config);
  sh->config = cfg;
  sh->config_len = size;
  return 0;
}

// The order follows CodecID, as in sflvd_video_fcc; a new reader must go in the same slot as its
// code.
const sh_reader kVideo[8] = {sh_rest, sh_rest, sh_h263, sh_scrn, sh_vp6, sh_vp6, sh_scrn, sh_avc};

int sh_mp3(int, sflvd_sh *sh, sflvd_rdbuf *rb) {
  uint8_t b = 0, prev = 0;
  bool sync = false;
  while (sflvd_rdbuf_byte(rb, &b) == 0) {
    // FF followed by E0 or more is the 11-bit sync pattern of an MPEG audio header.
    if (prev == 0xFF && b >= 0xE0) {
      sync = true;
      break;
    }
    prev = b;
  }
  if (!sync) return -1;
  // Goes back over both sync bytes, so the kept configuration begins exactly at the frame header.
  sflvd_rdbuf_rewind(rb, 2);
  if (sh_rest(0, sh, rb) != 0) return -1;
  // A second reader over the copied bytes decodes the header, since sh_rest has already used up
  // rb.
  sflvd_rdbuf hb{};
  hb.start = hb.cursor = sh->config;
  hb.end = sh->config + sh->config_len;
  hb.size = sh->config_len;
  bool ok = true;
  uint32_t syncword = bits(&hb, 11, &ok);
  int version = static_cast<int>(bits(&hb, 2, &ok));
  int layer = 4 - static_cast<int>(bits(&hb, 2, &ok));
  bits(&hb, 1, &ok);
  int rate_index = static_cast<int>(bits(&hb, 4, &ok));
  int sr_index = static_cast<int>(bits(&hb, 2, &ok));
  bits(&hb, 2, &ok);
  uint32_t mode = bits(&hb, 2, &ok);
  // Version 1 and sample rate index 3 are reserved values. On this return config is still set;
  // sflvd_sh_init frees it.
  if (!ok || syncword != 0x7FF || version == 1 || layer == 4 || sr_index == 3) return -1;
  sh->rate = sat32(int64_t{smp123fd_kbps_of(version, layer, rate_index)} * 1000);
  sh->size_or_rate = smp123fd_rate_of(version, sr_index);
  sh->frames_or_channels = mode == 3 ? 1 : 2;
  return 0;
}

int sh_aac(int, sflvd_sh *sh, sflvd_rdbuf *rb) {
  static const int32_t kRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                     16000, 12000, 11025, 8000,  7350,  0,     0,     0};
  static const int32_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};
  uint8_t type;
  if (sflvd_rdbuf_byte(rb, &type) != 0) return -1;
  // A raw frame with no sequence header before it is accepted, and the rate and channels from the
  // tag's first byte stay in place.
  if (type == 1) return 0;
  if (type != 0) return -1;
  free(sh->config);
  sh->config = nullptr;
  sh->config_len = 0;
  bool ok = true;
  // Object type 31 is an escape that puts the real type in 6 more bits; they must be read to reach
  // the rate.
  if (bits(rb, 5, &ok) == 31) bits(rb, 6, &ok);
  uint32_t sfi = bits(rb, 4, &ok);
  // Index 15 means the rate itself follows in 24 bits. The bytes 12 10 hold type 2, index 4 and
  // channel field 2: 44100 Hz, stereo.
  uint32_t rate = sfi == 15 ? bits(rb, 24, &ok) : static_cast<uint32_t>(kRates[sfi & 15]);
  uint32_t ch = bits(rb, 4, &ok);
  if (!ok) return -1;
  sh->size_or_rate = sat32(rate);
  // Channel field 7 means 8 channels, hence the table; values from 8 up are taken as 1.
  sh->frames_or_channels = ch < 8 ? kChannels[ch] : 1;
  return 0;
}

sh_reader audio_reader(int format) {
  switch (format) {
    case 2:
    case 14:
      return sh_mp3;
    case 10:
      return sh_aac;
    default:
      return sh_rest;
  }
}

// The tag's body into the pass's buffer, grown as needed; false when it
// cannot be loaded (then the handle position is unknown).
bool load_body(const mfal_ops *ops, void *h, const sflvd_tag &t, int64_t file_end, uint8_t **buf,
               int32_t *cap, sflvd_rdbuf *rb) {
  // The body must fit between the 11-byte tag header and the file's end before memory is taken for
  // it: with an end of 1000 and a tag at 900, at most 89 bytes.
  if (t.size <= 0 || t.size > file_end - t.pos - kFlvTagHeader) return false;
  if (t.size > *cap) {
    auto *grown = static_cast<uint8_t *>(realloc(*buf, static_cast<size_t>(t.size)));
    // A failed realloc leaves the old block in *buf, which the caller still frees.
    if (grown == nullptr) return false;
    *buf = grown;
    *cap = t.size;
  }
  return sflvd_rdbuf_init(rb, *buf, t.size, ops, h, 1) == 0;
}

// Runs after the header search and fills in what the tags did not give. At 25 frames a second, 10
// seconds make 250 frames; with a video size of 1000000 that is 4000 bytes a frame and a byte rate
// of 100000.
void video_from_metadata(sflvd_sh *sh, const sflvd_metadata &md) {
  int64_t fps = flv_meta_int(md.frame_rate, 0, INT32_MAX);
  int64_t frames = flv_meta_int(md.duration * md.frame_rate, 0, INT32_MAX);
  sh->rate = static_cast<int32_t>(fps);
  sh->frames_or_channels = static_cast<int32_t>(frames);
  // No frame count means no division, and byte_rate keeps its value.
  if (frames > 0) {
    int64_t per_frame = flv_meta_int(md.video_size / static_cast<double>(frames), 0, INT32_MAX);
    sh->byte_rate = sat32(fps * per_frame);
  }
  if (sh->size_or_rate == 0)
    sh->size_or_rate = static_cast<int32_t>(flv_meta_int(md.width, 0, INT32_MAX));
  if (sh->height_or_bits == 0)
    sh->height_or_bits = static_cast<int32_t>(flv_meta_int(md.height, 0, INT32_MAX));
  sh->codec_again = sh->codec;
  // One and a half bytes a pixel, the size of an uncompressed 4:2:0 picture: 640 x 360 gives
  // 345600.
  sh->max_frame = sat32(int64_t{sh->size_or_rate} * sh->height_or_bits * 3 / 2);
}

// Looks at up to kFlvHeaderSearch tags, counting those of other types, until a reader returns 0 or
// 1. Finding no usable header is not an error: the result is 0 and the metadata supplies the size.
int video_pass(sflvd_sh *sh, const mfal_ops *ops, void *h, const sflvd *d, int i, sflvd_tag t) {
  uint8_t *buf = nullptr;
  int32_t cap = 0;
  for (int n = 0; n < kFlvHeaderSearch; ++n) {
    if (t.type == SFLVD_TAG_VIDEO) {
      sflvd_rdbuf rb;
      int rc = -1;
      if (load_body(ops, h, t, d->file_size, &buf, &cap, &rb)) {
        bool ok = true;
        bits(&rb, 4, &ok);
        int id = static_cast<int>(bits(&rb, 4, &ok));
        if (ok && id <= 7) {
          sh->stream = i;
          sh->codec = sflvd_video_fcc[id];
          sh->seek = 1;
          sh->max_frame = sat32(int64_t{sh->size_or_rate} * sh->height_or_bits * 3 / 2);
          rc = kVideo[id](id, sh, &rb);
          // The stream's data begins after this tag: 15 is the 11-byte tag header plus the 4-byte
          // PreviousTagSize, so a tag at 13 with 40 bytes of body gives 68.
          if (sh->codec == kFlvH264) sh->first_frame = sh->data_start = t.pos + t.size + 15;
        }
      }
      if (rc == 0 || rc == 1) break;
    }
    // Past the body and its PreviousTagSize to the next tag.
    if (flv_seek(ops, h, t.pos + kFlvTagHeader + t.size + 4) != 0) break;
    if (sflvd_tag_read(ops, h, &t) != 0) break;
  }
  free(buf);
  video_from_metadata(sh, d->md);
  return 0;
}

// Unlike the video pass this tries a single tag, and a failure here makes the whole create fail.
int audio_pass(sflvd_sh *sh, const mfal_ops *ops, void *h, const sflvd *d, int i,
               const sflvd_tag &t) {
  uint8_t *buf = nullptr;
  int32_t cap = 0;
  sflvd_rdbuf rb;
  if (!load_body(ops, h, t, d->file_size, &buf, &cap, &rb)) {
    free(buf);
    return -1;
  }
  bool ok = true;
  // One byte holds four fields: AF is format 10, rate index 3, 16-bit samples and two channels.
  int format = static_cast<int>(bits(&rb, 4, &ok));
  int rate = static_cast<int>(bits(&rb, 2, &ok));
  int size = static_cast<int>(bits(&rb, 1, &ok));
  int type = static_cast<int>(bits(&rb, 1, &ok));
  if (!ok) {
    free(buf);
    return -1;
  }
  sh->stream = i;
  sh->height_or_bits = (size + 1) * 8;
  sh->frames_or_channels = type == 1 ? 2 : 1;
  sh->codec = sflvd_audio_fcc[format];
  // These two Nellymoser formats have a fixed rate, whatever the rate bits say.
  sh->size_or_rate = sh->codec == FLV_FCC('n', 'm', '8', ',')   ? 8000
                     : sh->codec == FLV_FCC('n', 'm', '1', '6') ? 16000
                                                                : sflvd_sound_rate[rate];
  // Runs after the fields above are set, so that a codec's own header can override the tag's
  // values.
  int rc = audio_reader(format)(format, sh, &rb);
  free(buf);
  if (rc != 0) return -1;
  // rate is in bits per second here: 128000 gives 16000 bytes.
  sh->byte_rate = sh->max_frame = sh->rate / 8;
  sh->seek = 1;
  sh->codec_again = sh->codec;
  if (sh->codec == kFlvAacTag) sh->first_frame = sh->data_start = t.pos + t.size + 15;
  return 0;
}

// Start code, then the set's bytes, for each of count sets.
int copy_sets(sflvd_sh *sh, sflvd_rdbuf *rb, uint8_t *out, int *at, int64_t *sum, int64_t *rec,
              bool parse) {
  uint8_t n;
  if (sflvd_rdbuf_byte(rb, &n) != 0) return -1;
  n &= 7;
  for (int k = 0; k < n; ++k) {
    uint16_t raw;
    if (sflvd_rdbuf_int16(rb, &raw) != 0) return -1;
    auto len = static_cast<int16_t>(raw);
    // The length is taken as signed, so a set of 32768 bytes or more is refused.
    if (len < 0) return -1;
    if (out != nullptr) {
      static const uint8_t kStart[4] = {0, 0, 0, 1};
      memcpy(out + *at, kStart, 4);
      if (sflvd_rdbuf_read(rb, out + *at + 4, len) != 0) return -1;
      // The picture size comes from the first SPS, and just in the writing pass, when its bytes
      // are in memory. A failed parse rejects the record.
      if (parse && k == 0 &&
          sflvd_sps_size(out + *at + 4, len, &sh->size_or_rate, &sh->height_or_bits) != 0) {
        return -1;
      }
    } else if (sflvd_rdbuf_read(rb, nullptr, len) != 0) {
      return -1;
    }
    *at += len + 4;
    *sum += len + 4;
    *rec += len + 2;
  }
  return 0;
}

// Reads past one scaling list to keep the cursor in step; the values are dropped. A list may end
// early: from last = 8 a delta of -8 gives next = 0, after which no more deltas are stored.
void skip_scaling_list(sflvd_bs *bs, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && next != 0 && sflvd_bs_more(bs); ++j) {
    int64_t v = int64_t{last} + sflvd_bs_read_se(bs) + 256;
    // The second remainder keeps the result in 0 to 255 even for a large negative delta.
    next = static_cast<int>((v % 256 + 256) % 256);
    if (next != 0) last = next;
  }
}
}  // namespace

int sflvd_h263_read(sflvd_rdbuf *rb, int32_t *width, int32_t *height) {
  static const int16_t kSizes[8][2] = {{0, 0},    {0, 0},     {352, 288}, {176, 144},
                                       {128, 96}, {320, 240}, {160, 120}, {0, 0}};
  bool ok = true;
  // The picture start code is sixteen zero bits and a one, so 17 bits read as 1.
  if (bits(rb, 17, &ok) != 1 || !ok) return -1;
  uint32_t version = bits(rb, 5, &ok);
  if (!ok || version > 1) return -1;
  bits(rb, 8, &ok);
  uint32_t code = bits(rb, 3, &ok);
  int32_t w = kSizes[code & 7][0], h = kSizes[code & 7][1];
  // Codes 0 and 1 carry the size in the stream, as 8-bit or 16-bit fields; 2 to 6 use the table.
  // Code 7 gives 0 x 0, which the metadata may fill in later.
  if (code == 0 || code == 1) {
    int n = code == 0 ? 8 : 16;
    w = static_cast<int32_t>(bits(rb, n, &ok));
    h = static_cast<int32_t>(bits(rb, n, &ok));
  }
  // The rest of the header does not affect the size, but reading it makes a truncated header fail
  // before the outputs are written.
  bits(rb, 2, &ok);
  bits(rb, 1, &ok);
  bits(rb, 5, &ok);
  while (ok && bits(rb, 1, &ok) == 1) bits(rb, 8, &ok);
  if (!ok) return -1;
  *width = w;
  *height = h;
  return 0;
}

// Walks the SPS field by field, since its variable-length codes give the size no fixed position.
// Leaving out or adding one read shifts what comes after it.
int sflvd_sps_size(uint8_t *sps, int len, int32_t *width, int32_t *height) {
  if (len < 1 || (sps[0] & 0x1F) != 7) return -1;
  sflvd_bs bs;
  sflvd_bs_init(&bs, sps + 1, len - 1, 0);
  uint32_t profile = sflvd_bs_read(&bs, 8);
  sflvd_bs_skip(&bs, 16);
  sflvd_bs_read_ue(&bs);
  // These profiles insert chroma format, bit depths and optional scaling lists here; other
  // profiles go straight on.
  if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
    if (sflvd_bs_read_ue(&bs) == 3) sflvd_bs_skip(&bs, 1);
    sflvd_bs_read_ue(&bs);
    sflvd_bs_read_ue(&bs);
    sflvd_bs_skip(&bs, 1);
    if (sflvd_bs_read1(&bs)) {
      for (int k = 0; k < 8; ++k) {
        // The first six lists have 16 entries and the last two 64.
        if (sflvd_bs_read1(&bs)) skip_scaling_list(&bs, k < 6 ? 16 : 64);
      }
    }
  }
  sflvd_bs_read_ue(&bs);
  uint32_t poc = sflvd_bs_read_ue(&bs);
  if (poc == 0) {
    sflvd_bs_read_ue(&bs);
  } else if (poc == 1) {
    sflvd_bs_skip(&bs, 1);
    sflvd_bs_read_se(&bs);
    sflvd_bs_read_se(&bs);
    uint32_t n = sflvd_bs_read_ue(&bs);
    // The count comes from the data and can be huge, so the loop also stops when the bits run out.
    for (uint32_t k = 0; k < n && sflvd_bs_more(&bs); ++k) sflvd_bs_read_se(&bs);
  }
  sflvd_bs_read_ue(&bs);
  sflvd_bs_skip(&bs, 1);
  uint64_t w = sflvd_bs_read_ue(&bs), h = sflvd_bs_read_ue(&bs);
  // 2147483631 is INT32_MAX - 16, so adding one block still fits an int32_t. Stored values of 119
  // and 67 give 1920 x 1088, the coded size in whole blocks.
  if (w * 16 > 2147483631u || h * 16 > 2147483631u) return -1;
  *width = static_cast<int32_t>((w + 1) * 16);
  *height = static_cast<int32_t>((h + 1) * 16);
  return 0;
}

// Works in two modes: with a null out it measures, otherwise it writes. The caller must size the
// buffer from a measuring call on the same record, as no capacity is checked here.
extern "C" int sh_video_avc_dec_cfg(sflvd_sh *sh, sflvd_rdbuf *rb, void *out, int *out_size,
                                    int *record_bytes, int *consumed) {
  uint8_t head[5];
  if (sflvd_rdbuf_read(rb, head, 5) != 0) return -1;
  // The low two bits hold the length-field size less one: 3 means 4-byte lengths.
  sh->nal_len = (head[4] & 3) + 1;
  auto *o = static_cast<uint8_t *>(out);
  int at = 0;
  // rec starts at 2 for the two count bytes. An SPS of 25 and a PPS of 4 bytes give sum 29 + 8 =
  // 37 and rec 2 + 27 + 6 = 35, so consumed is 40 with the 5 head bytes.
  int64_t sum = 0, rec = 2;
  if (copy_sets(sh, rb, o, &at, &sum, &rec, true) != 0 ||
      copy_sets(sh, rb, o, &at, &sum, &rec, false) != 0) {
    return -1;
  }
  if (out_size != nullptr) *out_size = static_cast<int>(sum);
  if (record_bytes != nullptr) *record_bytes = static_cast<int>(rec);
  if (consumed != nullptr) *consumed = static_cast<int>(rec + 5);
  return 0;
}

int sflvd_sh_init(sflvd_sh *sh, const mfal_ops *ops, void *h, const sflvd *d, int i,
                  uint32_t *codec) {
  // Defaults for the whole file; the passes move data_start past the header tag for H.264 and AAC.
  sh->data_start = d->data_start;
  sh->data_size = d->data_size;
  sh->data_end = d->file_size;
  // Still 0 during parse, which sets info.duration near its end and gives the stream its duration
  // after this pass.
  sh->duration = d->info.duration;
  sflvd_tag t;
  if (sflvd_tag_next(ops, h, &d->first_tag, sh->tag_type, kFlvHeaderSearch, &d->file_size, &t) !=
      0) {
    return -1;
  }
  sh->first_frame = t.pos;
  int rc = sh->tag_type == SFLVD_TAG_VIDEO ? video_pass(sh, ops, h, d, i, t)
                                           : audio_pass(sh, ops, h, d, i, t);
  if (rc != 0) {
    free(sh->config);
    // Cleared because release frees config again when create fails.
    sh->config = nullptr;
    sh->config_len = 0;
    return -1;
  }
  *codec = sh->codec;
  return 0;
}
