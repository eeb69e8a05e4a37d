// Header readers of the Ogg codecs: FLAC (native first packet or the Ogg
// mapping, then one metadata block a packet), Vorbis and Theora. Each pulls
// up to 10 packets of its stream, fills the stream record, its configuration
// bytes and tags, and puts the handle back where it stood.
#include <string.h>

#include "audio_tags.h"
#include "mem.h"
#include "ogg_internal.h"
#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_mt.h"
#include "sreaders/stags_fill.h"

namespace {
constexpr int kMaxHeaderPackets = 10;
constexpr int kStreaminfoLen = 34;
// Seven bytes of type and name, then the 275 bits that theora_id walks through, rounded up to 35
// bytes.
constexpr int kTheoraIdLen = 42;

// What a codec's packet handler answers.
enum { kMore = 0, kDone = 1, kFail = -1 };

// Big-endian, for n up to 4, as more bytes would push the first ones out: 01 02 gives 258.
uint32_t be(const uint8_t *b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}

// One packet of the stream's headers: its bytes, the page that held its end.
struct header_ctx {
  soggd_sh *sh;
  // Advanced by read_headers after each handled packet, including packets the handler passed over.
  int packet;  // number of the packet, from 0
  // Set by the Vorbis and Theora handlers; FLAC sets info_seen instead. read_headers refuses a
  // stream whose flag is still clear.
  bool id_seen;
  bool setup_seen;
  bool info_seen;
  int announced;  // FLAC mapping: header packets after the first, 0 unknown
};

// The page passed in is the state after the packet was fetched, so its positions refer to the page
// where the packet ended.
typedef int (*packet_fn)(header_ctx *c, const uint8_t *p, int n, const soggd_page *page);

// Replaces the stream's tags by the comments of a body.
void comments_into(soggd_sh *sh, const uint8_t *body, int n, bool replace) {
  stags fresh{};
  soggd_comment(body, n, &fresh);  // what parsed before a fault is kept
  // Replacing moves the blocks of fresh into the record, so fresh must not be freed on this path.
  // Merging makes copies and keeps texts already there, so fresh is released afterwards.
  if (replace) {
    sreader_free_tags(&sh->tags);
    sh->tags = fresh;
    return;
  }
  soggd_tag_merge(&sh->tags, &fresh);
  sreader_free_tags(&fresh);
}

void flac_picture(soggd_sh *sh, const uint8_t *b, uint32_t n) {
  stags &g = sh->tags;
  if (g.picture_count >= STAGS_MAX_PICTURES) return;
  soggd_bsr r;
  soggd_bsr_ctor(&r, b, static_cast<int>(n));
  uint8_t w[4];
  auto skip_string = [&r, &w]() {
    if (soggd_bsr_bytes(&r, w, 4) != 0) return false;
    uint32_t len = be(w, 4);
    // The length is compared as unsigned before the cast, so a value above INT32_MAX cannot turn
    // into a negative count.
    return len <= static_cast<uint32_t>(r.remaining) &&
           soggd_bsr_bytes(&r, nullptr, static_cast<int>(len)) == 0;
  };
  // Passes over the picture type, the MIME type and description strings, and 16 bytes of
  // dimensions and colour data, then reads the length of the image data.
  if (soggd_bsr_bytes(&r, nullptr, 4) != 0 || !skip_string() || !skip_string() ||
      soggd_bsr_bytes(&r, nullptr, 16) != 0 || soggd_bsr_bytes(&r, w, 4) != 0) {
    return;
  }
  uint32_t len = be(w, 4);
  // Picture data beyond its packet is not stored.
  if (len == 0 || len > static_cast<uint32_t>(r.remaining)) return;
  auto *p = static_cast<uint8_t *>(sthmb_malloc(len));
  if (p == nullptr) return;
  memcpy(p, r.cursor, len);
  // The image type is taken from the data itself, not from the MIME string skipped above. The
  // block is not freed here, since the tags record now holds it.
  sreader_add_picture(&g, p, len, stags_sniff_short(p, len));
}

void flac_streaminfo(soggd_sh *sh, const uint8_t *s) {
  uint32_t max_block = be(s + 2, 2);
  uint32_t max_frame = be(s + 7, 3);
  // The rate takes 20 bits, then come 3 bits of channels less one and 5 bits of sample size less
  // one. Bytes 0A C4 42 F0 give 44100 Hz, 2 channels and 16 bits.
  sh->rate = static_cast<int32_t>((uint32_t{s[10]} << 12) | (uint32_t{s[11]} << 4) | (s[12] >> 4));
  sh->channels = ((s[12] >> 1) & 7) + 1;
  sh->bits = (((s[12] & 1) << 4) | (s[13] >> 4)) + 1;
  // STREAMINFO uses 0 for an unknown largest frame. The product then stands in: 4096 x 2 x 16
  // gives 131072.
  sh->max_frame = static_cast<int32_t>(
      max_frame != 0 ? max_frame : max_block * static_cast<uint32_t>(sh->channels * sh->bits));
  sh->seek = 1;
}

// One metadata block at b (n bytes of packet from its header): kMore, kDone
// after the last block or a type that is no metadata, kFail for a short
// STREAMINFO.
int flac_block(header_ctx *c, const uint8_t *b, int n, int *used) {
  *used = n;
  if (n < 4) return kFail;
  int type = b[0] & 0x7F;
  if (type >= 8) return kDone;
  auto body = static_cast<uint32_t>(n - 4);
  uint32_t len = be(b + 1, 3);
  // A block that claims more than the packet holds is cut to what is there. With n = 42 and a
  // stated length of 34, body drops from 38 to 34 and used becomes 38.
  if (len < body) body = len;
  *used = 4 + static_cast<int>(body);
  soggd_sh *sh = c->sh;
  if (type == 0) {
    // flac_streaminfo reads fixed offsets without checks of its own, so the length has to be
    // settled here.
    if (body < kStreaminfoLen) return kFail;
    flac_streaminfo(sh, b + 4);
    c->info_seen = true;
  } else if (type == 4) {
    comments_into(sh, b + 4, static_cast<int>(body), true);
  } else if (type == 6) {
    flac_picture(sh, b + 4, body);
  }
  // Blocks of the types not parsed above are kept too, each with its 4-byte header. The top bit of
  // that header marks the last block.
  soggd_sh_fmt_append(sh, b, *used);
  return (b[0] & 0x80) ? kDone : kMore;
}

int flac_packet(header_ctx *c, const uint8_t *p, int n, const soggd_page *page) {
  int at;
  if (c->packet == 0) {
    if (n >= 4 && memcmp(p, "fLaC", 4) == 0) {
      // The native form has its first block right after the 4-byte marker. The mapping puts a
      // version, a packet count and the same marker in front, so its block starts at 13, and 17
      // bytes are the least that hold the block's header.
      at = 4;
    } else if (n >= 17 && p[0] == 0x7F && memcmp(p + 1, "FLAC", 4) == 0 && p[5] != 0 &&
               memcmp(p + 9, "fLaC", 4) == 0 && (p[13] & 0x7F) == 0) {
      c->announced = static_cast<int>(be(p + 7, 2));
      at = 13;
    } else {
      return kFail;
    }
  } else {
    at = 0;
  }
  int rc = kMore;
  bool used_one = false;
  while (at < n && rc == kMore) {
    if (c->packet > 0 && used_one) break;  // later packets hold one block
    // Tested before flac_block so that an audio packet ends the headers without being parsed, even
    // one shorter than 4 bytes, which would fail there. A frame starts with FF, which masks to 7F.
    if ((p[at] & 0x7F) >= 8) {
      rc = kDone;
      break;
    }
    int used = 0;
    rc = flac_block(c, p + at, n - at, &used);
    if (rc == kFail) return kFail;
    used_one = true;
    at += used;
  }
  // Follows the page where the latest metadata packet ended; a packet that brought no block leaves
  // it alone.
  if (used_one) c->sh->first_page = page->position;
  if (c->packet == 0 && !c->info_seen) return kFail;
  // With 3 packets announced, the packet numbered 3 finishes the headers even if its block lacks
  // the last-block flag. With 0 announced, that flag or a non-metadata type decides.
  if (c->announced > 0 && c->packet >= c->announced) return kDone;
  return rc;
}

bool header_magic(const uint8_t *p, int n, const char *name) {
  return n >= 7 && memcmp(p + 1, name, 6) == 0;
}

int vorbis_packet(header_ctx *c, const uint8_t *p, int n, const soggd_page *page) {
  // Unrecognised packets are skipped instead of failing the stream, but they use up the packet
  // limit.
  if (!header_magic(p, n, "vorbis") || (p[0] != 1 && p[0] != 3 && p[0] != 5)) return kMore;
  soggd_sh *sh = c->sh;
  if (p[0] == 1) {
    soggd_bsr r;
    soggd_bsr_ctor(&r, p + 7, n - 7);
    uint32_t version, rate, max, nominal, min;
    uint8_t channels;
    if (soggd_bsr_u32(&r, &version) != 0 || version != 0 || soggd_bsr_u8(&r, &channels) != 0 ||
        channels == 0 || soggd_bsr_u32(&r, &rate) != 0 || rate == 0 || rate > INT32_MAX ||
        soggd_bsr_u32(&r, &max) != 0 || soggd_bsr_u32(&r, &nominal) != 0 ||
        soggd_bsr_u32(&r, &min) != 0) {
      return kFail;
    }
    sh->channels = channels;
    sh->rate = static_cast<int32_t>(rate);
    // The identification header states no sample size, so a fixed one is reported.
    sh->bits = 16;
    // The nominal bit rate is signed: 128000 gives 16000 bytes a second, and an unset -1 gives 0.
    sh->byte_rate = static_cast<int32_t>(nominal) / 8;
    sh->seek = 1;
    sh->media_type = MT_AUD_VORBIS;
    c->id_seen = true;
  } else if (p[0] == 3) {
    comments_into(sh, p + 7, n - 7, false);
  } else {
    c->setup_seen = true;
  }
  soggd_sh_fmt_append(sh, p, n);
  // Vorbis audio starts on a fresh page after the headers, hence the next page and not this one.
  sh->first_page = page->next_position;
  // The comment header is not required, so a stream without one is still accepted.
  return c->id_seen && c->setup_seen ? kDone : kMore;
}

int theora_id(soggd_sh *sh, const uint8_t *p, int n) {
  // Checked once for the whole header, so that the reads below stay inside the packet.
  if (n < kTheoraIdLen) return kFail;
  ScmnBsr r;
  scmn_bsr_init(&r, p + 7, n - 7, nullptr);
  scmn_bsr_skip(&r, 24);  // VMAJ, VMIN, VREV
  scmn_bsr_skip(&r, 32);  // FMBW, FMBH
  uint32_t picw = static_cast<uint32_t>(scmn_bsr_read(&r, 24));
  uint32_t pich = static_cast<uint32_t>(scmn_bsr_read(&r, 24));
  scmn_bsr_skip(&r, 16);  // PICX, PICY
  uint32_t frn = static_cast<uint32_t>(scmn_bsr_read(&r, 32));
  uint32_t frd = static_cast<uint32_t>(scmn_bsr_read(&r, 32));
  scmn_bsr_skip(&r, 32);  // PARN, PARD (24 each)
  scmn_bsr_skip(&r, 16);
  scmn_bsr_skip(&r, 8);  // CS
  uint32_t nombr = static_cast<uint32_t>(scmn_bsr_read(&r, 24));
  scmn_bsr_skip(&r, 6);  // QUAL
  // The number of low granule bits that count frames since the last key frame; the bits above them
  // number that key frame.
  int shift = scmn_bsr_read(&r, 5);
  // A frame rate of 0 over anything, or over 0, has no clock.
  if (frn == 0 || frd == 0 || frn > INT32_MAX || frd > INT32_MAX || shift < 0) return kFail;
  // For video, the rate and bits fields of the shared record carry the picture's width and height.
  sh->rate = static_cast<int32_t>(picw);
  sh->bits = static_cast<int32_t>(pich);
  sh->byte_rate = static_cast<int32_t>(nombr / 8);
  // The whole-number rate drops the fraction, 30000 / 1001 giving 29; the exact ratio is kept in
  // frn and frd.
  sh->frame_rate = static_cast<int32_t>(frn / frd);
  sh->granule_shift = shift;
  sh->frn = static_cast<int32_t>(frn);
  sh->frd = static_cast<int32_t>(frd);
  sh->seek = 1;
  sh->media_type = MT_VID_THEORA;
  return kMore;
}

int theora_packet(header_ctx *c, const uint8_t *p, int n, const soggd_page *page) {
  // Theora header packets have the top bit of their first byte set. A data packet therefore ends
  // the headers, with success only if the identification header came before it.
  if (n >= 1 && !(p[0] & 0x80)) return c->id_seen ? kDone : kFail;  // data: headers over
  if (!header_magic(p, n, "theora") || p[0] < 0x80 || p[0] > 0x82) return kMore;
  soggd_sh *sh = c->sh;
  if (p[0] == 0x80) {
    if (theora_id(sh, p, n) != kMore) return kFail;
    c->id_seen = true;
  } else if (p[0] == 0x81) {
    comments_into(sh, p + 7, n - 7, false);
  } else {
    c->setup_seen = true;
  }
  // Unlike the Vorbis handler, this one leaves the type byte and name out of the configuration
  // bytes.
  soggd_sh_fmt_append(sh, p + 7, n - 7);
  sh->first_page = page->next_position;
  return c->id_seen && c->setup_seen ? kDone : kMore;
}

// The frame every header reader shares.
int read_headers(uint8_t *buf, int bufsize, soggd_sh *sh, const soggd_codec *row,
                 const mfal_ops *ops, void *h, const soggd_page *first, packet_fn fn,
                 bool need_id) {
  int64_t back = 0, end = 0;
  if (ops->tell(h, &back) != 0 || ops->size(h, &end) != 0) return -1;
  // Works on a copy rewound to the page's first packet, so the caller's page is not changed by the
  // fetching.
  soggd_page page = *first;
  page.cursor = 0;
  page.valid = 1;
  header_ctx c{sh, 0, false, false, false, 0};
  int rc = kMore;
  for (; c.packet < kMaxHeaderPackets && rc == kMore; ++c.packet) {
    int size = 0;
    int got =
        soggds_get_pkt(ops, h, &end, first->serial, &page, buf, &size, bufsize, nullptr, nullptr);
    // Running out of packets is not a failure in itself; the flags checked below decide.
    if (got == SOGGD_END) break;
    if (got != 0) {
      rc = kFail;
      break;
    }
    rc = fn(&c, buf, size, &page);
  }
  if (rc != kFail && need_id && !c.id_seen) rc = kFail;
  if (rc != kFail && !need_id && !c.info_seen) rc = kFail;
  if (rc != kFail) {
    // The table row has the last word on the media type, over what a handler may have set.
    sh->media_type = row->media_type;
    sh->media_type2 = row->media_type;
    // Success includes putting the handle back. If that seek fails, control falls into the cleanup
    // below and the stream is refused.
    if (ops->seek(h, &back) == 0) return 0;
  }
  // The pointer and length are cleared along with the release, so a caller that frees the
  // configuration again does no harm.
  sthmb_free(sh->config);
  sh->config = nullptr;
  sh->config_len = 0;
  sreader_free_tags(&sh->tags);
  if (back > 0) ops->seek(h, &back);
  return -1;
}
}  // namespace

extern "C" {

// The unnamed int is the size of the first packet, which examine has already read into buf. It is
// not needed, because read_headers fetches that packet again. The final false asks for info_seen
// instead of id_seen.
int soggd_flac_init(uint8_t *buf, int, int bufsize, soggd_sh *sh, const soggd_codec *row,
                    const mfal_ops *ops, void *h, soggd_page *page) {
  return read_headers(buf, bufsize, sh, row, ops, h, page, flac_packet, false);
}

int soggd_vorb_init(uint8_t *buf, int, int bufsize, soggd_sh *sh, const soggd_codec *row,
                    const mfal_ops *ops, void *h, soggd_page *page) {
  return read_headers(buf, bufsize, sh, row, ops, h, page, vorbis_packet, true);
}

int soggd_theora_init(uint8_t *buf, int, int bufsize, soggd_sh *sh, const soggd_codec *row,
                      const mfal_ops *ops, void *h, soggd_page *page) {
  return read_headers(buf, bufsize, sh, row, ops, h, page, theora_packet, true);
}
}
