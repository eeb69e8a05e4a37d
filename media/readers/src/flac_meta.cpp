// FLAC metadata: the "fLaC" marker after an optional ID3v2 tag and the walk
// over the blocks (STREAMINFO, SEEKTABLE, VORBIS_COMMENT, PICTURE; PADDING,
// APPLICATION and CUESHEET skipped). Each block is left exactly at its end.
#include <string.h>

#include "audio_tags.h"
#include "flac_internal.h"
#include "mem.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/stags_fill.h"

namespace {
// Walks the metadata blocks and fills the stream parameters, the seek index and the tags. A small
// reader limits each parser to its own block, and the walk repositions to the block's end
// afterwards, so a parser may stop anywhere. STREAMINFO is the one block that is required: it
// sizes the ring for the frame search and supplies the rate and block size behind all times. Once
// it has been read, a fault in a later block ends the walk without failing the call.
constexpr int32_t kStreaminfo = 34;

uint32_t be(const uint8_t *b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}

// The bytes of one block as they are consumed.
struct block_rd {
  fal *f;
  int64_t left;
  // A request beyond the block is refused with nothing consumed. After a short file read left
  // still drops by n, and the caller gets false.
  bool take(uint8_t *out, int32_t n) {
    if (n > left) return false;
    bool got = fal_read(f, out, n) == n;
    left -= n;
    return got;
  }
  bool skip(int64_t n) {
    if (n < 0 || n > left) return false;
    fal_skip(f, n);
    left -= n;
    return true;
  }
  bool be32(uint32_t *v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    *v = be(b, 4);
    return true;
  }
  bool le32(uint32_t *v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    *v = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
  }
};

// Builds the configuration bytes and the info fields from one block. Until the checks pass, c
// belongs to this function and is freed on failure.
int streaminfo(sflacfd *d, block_rd &r) {
  if (d->config != nullptr) return 0;  // one is enough
  if (r.left < kStreaminfo) return SFLACFD_ERR_FORMAT;
  auto *c = static_cast<uint8_t *>(sthmb_malloc(SFLACFD_FMT_LEN));
  if (c == nullptr) return SFLACFD_ERR_MEMORY;
  // Marker plus a block header of type 0 and length 0x22 = 34, so the configuration reads like the
  // start of a FLAC file.
  static const uint8_t kHead[8] = {'f', 'L', 'a', 'C', 0, 0, 0, 0x22};
  memcpy(c, kHead, 8);
  const uint8_t *s = c + 8;
  int rc = 0;
  uint32_t min_block = 0, max_block = 0, rate = 0;
  if (!r.take(c + 8, kStreaminfo)) {
    rc = SFLACFD_ERR_FORMAT;
  } else {
    min_block = be(s, 2);
    max_block = be(s + 2, 2);
    // The rate has 20 bits: 0A C4 and the high nibble 4 give 0xA000 + 0xC40 + 4 = 44100.
    rate = (uint32_t{s[10]} << 12) | (uint32_t{s[11]} << 4) | (s[12] >> 4);
    // Frame times are the frame number times min_block, which needs equal block sizes.
    if (min_block != max_block) rc = SFLACFD_ERR_VARBLOCK;
    // Every time and the duration divide by the rate.
    else if (rate == 0)
      rc = SFLACFD_ERR_FORMAT;
  }
  if (rc != 0) {
    sthmb_free(c);
    return rc;
  }
  sflacfd_info &in = d->info;
  in.min_block = static_cast<int32_t>(min_block);
  in.max_block = static_cast<int32_t>(max_block);
  in.min_frame = static_cast<int32_t>(be(s + 4, 3));
  in.max_frame = static_cast<int32_t>(be(s + 7, 3));
  in.sample_rate = static_cast<int32_t>(rate);
  // Channels and bits are stored minus one across a byte border: s[12] = 0x42 and s[13] = 0xF0
  // mean 2 channels of 16 bits.
  in.channels = ((s[12] >> 1) & 7) + 1;
  in.bits = (((s[12] & 1) << 4) | (s[13] >> 4)) + 1;
  in.total_samples = static_cast<int64_t>((uint64_t{s[13] & 0x0Fu} << 32) | be(s + 14, 4));
  // Zero means that the maximum is unknown. The product counts bits but serves as a byte limit,
  // eight times the raw frame size: 4096 * 2 * 16 = 131072.
  if (in.max_frame == 0) in.max_frame = in.min_block * in.channels * in.bits;
  d->config = c;
  // The ring has to hold a whole frame plus the start of the next header, or the frame search
  // could not measure the longest frames.
  return sflacf_fal_resize_buf(&d->b.io, in.max_frame + 13);
}

// A second table adds to the same index. Entries are 18 bytes: sample number, byte offset from the
// first frame and a 2-byte sample count that is skipped.
int seektable(sflacfd *d, block_rd &r) {
  if (d->b.index.first == nullptr && sidx_init(&d->b.index) != 0) return SFLACFD_ERR_MEMORY;
  d->has_seektable = 1;
  for (int64_t n = r.left / 18; n > 0; --n) {
    uint32_t s_hi, s_lo, o_hi, o_lo;
    if (!r.be32(&s_hi) || !r.be32(&s_lo) || !r.be32(&o_hi) || !r.be32(&o_lo) || !r.skip(2)) break;
    sidx_add(&d->b.index, static_cast<int64_t>((uint64_t{s_hi} << 32) | s_lo),
             static_cast<int64_t>((uint64_t{o_hi} << 32) | o_lo));
  }
  return 0;
}

// Leading digits of the comment's value, then after a "/" a second number.
void comment_numbers(block_rd &r, int64_t len, int32_t *first, int32_t *second) {
  int32_t *dst = first;
  int32_t v = 0;
  for (; len > 0; --len) {
    uint8_t b;
    if (!r.take(&b, 1)) break;
    if (b >= '0' && b <= '9') {
      v = sreader_add_digit(v, b - '0');
      continue;
    }
    // "3/12" stores 3 and then 12. Any other character ends the number, so "2004-05-01" gives the
    // year 2004; a value without leading digits stores 0.
    if (b != '/' || second == nullptr || dst == second) break;
    *dst = v;
    dst = second;
    v = 0;
  }
  *dst = v;
}

// The key is compared on peeked bytes, and 12 are enough for the longest one, "TRACKNUMBER=". It
// may return with the value unread, because vorbis_comment repositions after it.
void comment(sflacfd *d, block_rd &r, uint32_t len) {
  struct text_key {
    const char *key;
    stags_text *text;
  };
  stags &g = d->b.tags;
  const text_key texts[] = {
      {"TITLE=", &g.title}, {"ARTIST=", &g.artist}, {"ALBUM=", &g.album}, {"GENRE=", &g.genre}};
  uint8_t head[12] = {};
  fal_fill(r.f);
  fal_peek(r.f, head, len < 12 ? static_cast<int32_t>(len) : 12);
  for (const text_key &k : texts) {
    if (!sreader_comment_key(head, len, k.key)) continue;
    // The first comment with a given key wins.
    if (k.text->data != nullptr) return;
    uint32_t n = static_cast<uint32_t>(strlen(k.key));
    r.skip(n);
    uint8_t *p = sreader_new_text(k.text, STAGS_UTF8, static_cast<int32_t>(len - n), 1);
    if (p != nullptr && !r.take(p, static_cast<int32_t>(len - n))) sreader_drop_text(k.text);
    return;
  }
  if (sreader_comment_key(head, len, "DATE=")) {
    r.skip(5);
    comment_numbers(r, len - 5, &g.year, nullptr);
  } else if (sreader_comment_key(head, len, "TRACKNUMBER=")) {
    r.skip(12);
    comment_numbers(r, len - 12, &g.track, &g.track_total);
  }
}

// Lengths in this block are little-endian, unlike the rest of the metadata. A bad length fails the
// block, and has_tags is set here only after the whole list was read.
int vorbis_comment(sflacfd *d, block_rd &r) {
  uint32_t vendor, count;
  if (!r.le32(&vendor) || !r.skip(vendor) || !r.le32(&count)) return SFLACFD_ERR_FORMAT;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len;
    if (!r.le32(&len) || len > r.left) return SFLACFD_ERR_FORMAT;
    int64_t pos, end;
    fal_getpos(r.f, &pos);
    end = pos + len;
    // Taken before comment() consumes an unknown part of the entry, then restored together with
    // the position to keep the list in step.
    int64_t left = r.left - len;
    comment(d, r, len);
    fal_setpos(r.f, &end);
    r.left = left;
  }
  d->b.has_tags = 1;
  return 0;
}

int picture(sflacfd *d, block_rd &r) {
  stags &g = d->b.tags;
  if (g.picture_count >= STAGS_MAX_PICTURES) return 0;
  uint32_t mime, desc, len;
  // A picture that does not fit in its block is passed over.
  if (!r.skip(4) || !r.be32(&mime) || !r.skip(mime) || !r.be32(&desc) || !r.skip(desc) ||
      !r.skip(16) || !r.be32(&len) || len == 0 || len > r.left) {
    return 0;
  }
  // len is at most the block's 24-bit length, which bounds this allocation below 16 MiB.
  auto *p = static_cast<uint8_t *>(sthmb_malloc(len));
  if (p == nullptr) return SFLACFD_ERR_MEMORY;
  if (!r.take(p, static_cast<int32_t>(len))) {
    sthmb_free(p);
    return 0;
  }
  sreader_add_picture(&g, p, len, stags_sniff_short(p, len));
  d->b.has_tags = 1;
  return 0;
}
}  // namespace

int sflacfd_read_metadata(sflacfd *d) {
  fal *f = &d->b.io;
  if (fal_peek4(f, 0) >> 8 == 0x494433u) {  // "ID3"
    int64_t size = 0;
    // The size uses seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, so the marker is
    // expected at 267.
    for (int i = 6; i < 10; ++i) size = (size << 7) | (fal_peek1(f, i) & 0x7F);
    int64_t pos = 10 + size;
    fal_setpos(f, &pos);
  }
  if (fal_read4(f) != 0x664C6143u) return SFLACFD_ERR_NOTFLAC;  // "fLaC"
  bool have_info = false;
  int failed = 0;
  for (;;) {
    int64_t start;
    fal_getpos(f, &start);
    uint8_t h[4];
    if (fal_read(f, h, 4) != 4) break;
    int64_t len = be(h + 1, 3);
    int64_t end = start + 4 + len;
    // An empty block or one reaching past the file ends the walk; what was read so far still
    // counts.
    if (len == 0 || end > d->file_size) break;
    block_rd r{f, len};
    int rc = 0;
    // The low seven bits are the block type; the top bit marks the last block.
    switch (h[0] & 0x7F) {
      case 0:
        rc = streaminfo(d, r);
        if (rc == 0) have_info = true;
        break;
      case 1:
      case 2:
      case 5:
        break;
      case 3:
        rc = seektable(d, r);
        break;
      case 4:
        rc = vorbis_comment(d, r);
        break;
      case 6:
        rc = picture(d, r);
        break;
      default:
        rc = SFLACFD_ERR_FORMAT;
    }
    fal_setpos(f, &end);
    if (rc != 0) {
      failed = rc;
      break;
    }
    if (h[0] & 0x80) break;
  }
  if (have_info) return 0;
  return failed != 0 ? failed : SFLACFD_ERR_FORMAT;
}
