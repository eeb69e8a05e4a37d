/* The JPEG decoder's own records and stages: the bit reader, the segment
 * parsers, the coefficient decoders, the inverse transforms and the output.
 * Private to libsthmb; the entry points the still-image adapter calls are
 * declared in sthmb/sthmb_still.h. */
#ifndef SJPG_SJPGD_H
#define SJPG_SJPGD_H

#include <stddef.h>
#include <stdint.h>

#include "qorvcmn/scmn_irsz.h"
#include "sthmb/sthmb_still.h"

STHMB_BEGIN_DECLS

#define SJPGD_TAG 0x4A504744u /* "JPGD" */

enum {
  SJPGD_OK = 0,
  SJPGD_ERR_MEMORY = -2,
  SJPGD_ERR_UNSUPPORTED = -3,
  SJPGD_ERR_HANDLE = -4,
  SJPGD_ERR_DATA = -5,
  SJPGD_ERR_END = -8, /* refill with no byte left; create before init */
  SJPGD_ERR_NOT_READY = -8
};

/* All component buffers of one decode together stay below this, so a
 * picture whose size would need more is refused instead of overflowing. */
#define SJPGD_MAX_BUFFER_BYTES (160u << 20)

/* Application segment met before the first scan. */
enum { SJPGD_APP_EXIF = 1, SJPGD_APP_JFIF = 2, SJPGD_APP_OTHER = 255 };
typedef struct sjpgd_app {
  int32_t kind;
  int32_t length; /* payload bytes */
  const uint8_t *payload;
  struct sjpgd_app *next;
} sjpgd_app;

/* Bit reader. Loading stops in front of a marker (FF followed by anything
 * but 00) and at the end of the data; zero bytes stand in from there, and
 * `fake` counts them so a decoder that eats into them knows its data ran out. */
typedef struct sjpgd_bs {
  uint32_t cache; /* most significant bit first */
  int32_t bits;   /* valid bits in the cache */
  const uint8_t *next;
  const uint8_t *end; /* one past the last byte */
  const uint8_t *first;
  int32_t fake; /* stand-in zero bytes now in the cache */
} sjpgd_bs;

void sjpgd_bs_init(sjpgd_bs *bs, const uint8_t *data, uint32_t length);
/* Byte reads for marker segments; the cache must be empty. -1 past the end. */
int32_t sjpgd_bs_read_byte(sjpgd_bs *bs, int n);
/* Drops the cache down to the byte position. Returns the real whole bytes
 * that were cached beyond the next byte boundary (data that stood where a
 * marker was expected). */
int32_t sjpgd_bs_align_byte(sjpgd_bs *bs);
uint32_t sjpgd_bs_get_cur_pos(const sjpgd_bs *bs);

static inline void sjpgd_bs_fill_bytes(sjpgd_bs *bs) {
  while (bs->bits <= 24) {
    uint32_t b = 0;
    if (bs->next < bs->end && bs->fake == 0) {
      b = bs->next[0];
      if (b == 0xFF) {
        if (bs->next + 1 < bs->end && bs->next[1] == 0) {
          bs->next += 2;
        } else {
          b = 0;
          bs->fake++;
        }
      } else {
        bs->next++;
      }
    } else {
      bs->fake++;
    }
    bs->cache |= b << (24 - bs->bits);
    bs->bits += 8;
  }
}
/* Tops the cache up with whole bytes to more than 24 bits. Where the next
 * four bytes hold no FF they are taken in one step, big-endian; bits below
 * the valid ones then hold the start of the next byte, which its own load
 * later ORs in unchanged. Stuffed bytes, markers and the end go byte by byte. */
static inline void sjpgd_bs_fill(sjpgd_bs *bs) {
  const uint8_t *p = bs->next;
  if (bs->end - p >= 4 && bs->fake == 0) {
    const uint32_t w =
        ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
    const uint32_t x = ~w; /* a zero byte where w has FF */
    if (((x - 0x01010101u) & ~x & 0x80808080u) == 0) {
      const int n = (32 - bs->bits) >> 3;
      bs->cache |= w >> bs->bits;
      bs->next = p + n;
      bs->bits += 8 * n;
      return;
    }
  }
  sjpgd_bs_fill_bytes(bs);
}
static inline uint32_t sjpgd_bs_peek(sjpgd_bs *bs, int n) {
  if (bs->bits < n) sjpgd_bs_fill(bs);
  return bs->cache >> (32 - n);
}
static inline void sjpgd_bs_skip(sjpgd_bs *bs, int n) {
  bs->cache <<= n;
  bs->bits -= n;
}
/* n from 1 to 16. */
static inline uint32_t sjpgd_bs_read(sjpgd_bs *bs, int n) {
  uint32_t v = sjpgd_bs_peek(bs, n);
  sjpgd_bs_skip(bs, n);
  return v;
}
/* True once a decoder has consumed stand-in bits: the data ended early. */
static inline int sjpgd_bs_overrun(const sjpgd_bs *bs) {
  return bs->bits < bs->fake * 8;
}

/* Huffman decoding table. lut[b] for the next 8 bits b: 0 when no code of up
 * to 8 bits starts there, else (length << 8) | symbol. Longer codes by the
 * per-length ranges. */
/* AC tables also map the next SJPGD_AC_FAST_BITS bits to a whole coefficient
 * event where its code and value bits fit in them: 0 when they do not, else
 * bits 0-4 the bits to drop (code and value), 5-9 the value bits, 10-14 the
 * zig-zag steps it advances (run + 1; 16 for a run of 16 zeros), bit 15 set
 * for the end of the block. */
#define SJPGD_AC_FAST_BITS 10
#define SJPGD_AC_EOB 0x8000u
typedef struct sjpgd_htbl {
  uint16_t lut[256];
  uint16_t fast[1 << SJPGD_AC_FAST_BITS];
  int32_t maxcode[18]; /* last code of each length, -1 when none; [17] sentinel */
  int32_t valptr[17];  /* index of its first symbol minus its first code */
  uint8_t symbols[256];
  int32_t count; /* number of codes; 0 while the table is undefined */
  int32_t is_ac;
} sjpgd_htbl;

/* Builds a table from 16 counts and their symbols; -5 for more than 256
 * symbols, an over-subscribed code set or a DC symbol above 11. */
int sjpgd_htbl_build(sjpgd_htbl *t, int is_ac, const uint8_t counts[16], const uint8_t *symbols);
/* Next symbol, or -1 for a code that matches nothing. */
static inline int sjpgd_huff_decode(sjpgd_bs *bs, const sjpgd_htbl *t) {
  uint32_t look = sjpgd_bs_peek(bs, 16);
  uint32_t e = t->lut[look >> 8];
  if (e != 0) {
    sjpgd_bs_skip(bs, (int)(e >> 8));
    return (int)(e & 0xFF);
  }
  for (int len = 9; len <= 16; ++len) {
    int32_t code = (int32_t)(look >> (16 - len));
    if (code <= t->maxcode[len]) {
      sjpgd_bs_skip(bs, len);
      return t->symbols[(t->valptr[len] + code) & 0xFF];
    }
  }
  return -1;
}
/* s value bits, extended to a signed number. */
static inline int32_t sjpgd_extend(uint32_t v, int s) {
  return v < (1u << (s - 1)) ? (int32_t)v - (int32_t)(1u << s) + 1 : (int32_t)v;
}
static inline int32_t sjpgd_receive_extend(sjpgd_bs *bs, int s) {
  if (s == 0) return 0;
  return sjpgd_extend(sjpgd_bs_read(bs, s), s);
}

typedef struct sjpgd_qtbl {
  int32_t length; /* of the segment it came from; 0 while free */
  uint16_t zz[64];
  int32_t defined;
} sjpgd_qtbl;

typedef struct sjpgd_fh {
  int32_t length;
  int32_t precision;
  int32_t height;
  int32_t width;
  int32_t count;
  int32_t id[4];
  int32_t h[4];
  int32_t v[4];
  int32_t tq[4]; /* quantisation selector by component index */
  int32_t hmax;
  int32_t vmax;
} sjpgd_fh;

typedef struct sjpgd_sh {
  int32_t length;
  int32_t count;
  int32_t comp[4]; /* frame component index of each scan component */
  int32_t td[4];   /* by frame component index */
  int32_t ta[4];
  int32_t ss;
  int32_t se;
  int32_t ah;
  int32_t al;
} sjpgd_sh;

typedef struct sjpgd_comp {
  int32_t width; /* samples at full scale */
  int32_t height;
  int32_t bw; /* blocks that hold samples */
  int32_t bh;
  int32_t gbw; /* blocks of the interleaved MCU grid */
  int32_t gbh;
  int32_t strip_pitch;
  int32_t strip_lines;
  uint8_t *strip; /* sequential: one MCU row of samples */
  int16_t *coef;  /* progressive: gbw x gbh blocks of the kept coefficients */
  uint64_t *nz;   /* progressive: per block, bit k set once zigzag k is non-zero */
} sjpgd_comp;

typedef struct sjpgd_block {
  int16_t c[64];
  int32_t dc_diff;
  int32_t dc_only;
} sjpgd_block;

typedef struct sjpgd sjpgd;
typedef int (*sjpgd_dec_fn)(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result);
typedef int (*sjpgd_ready_fn)(sjpgd *h);
typedef void (*sjpgd_flush_fn)(sjpgd *h);

struct sjpgd {
  uint32_t tag;
  sjpgd *self;
  sthmb_still_src src;
  sjpgd_info info;
  sjpgd_bs bs;
  sjpgd_bs bs_sos; /* at the FF of the first SOS */
  sjpgd_fh fh;
  sjpgd_sh sh;
  sjpgd_qtbl qt[4];
  sjpgd_htbl dc[4];
  sjpgd_htbl ac[4];
  uint32_t dqt_pos[4];
  int32_t dqt_count;
  uint32_t dht_pos[8];
  int32_t dht_count;
  int32_t dri_length;
  int32_t restart_interval;
  int32_t pred[4];
  sjpgd_comp comp[4];
  int32_t mcux; /* MCUs per row and rows of the interleaved grid */
  int32_t mcuy;
  int32_t keep_n;   /* progressive: the n x n lowest coefficients kept per block */
  uint8_t slot[64]; /* progressive: zigzag position to kept place, or SJPGD_NOT_KEPT */
  sjpgd_block *block;
  sjpgd_app *apps;
  sjpgd_dec_fn dec_seq;
  sjpgd_dec_fn dec_prog;
  sjpgd_ready_fn ready;
  sjpgd_flush_fn flush;
};

/* Segment parsers; the reader stands just after the marker. */
int sjpgd_vld_soi(sjpgd_bs *bs);
int sjpgd_vld_eoi(sjpgd_bs *bs);
int sjpgd_vld_skip_seg(sjpgd_bs *bs);
int sjpgd_vld_dri(sjpgd_bs *bs, int32_t *length, int32_t *interval);
int sjpgd_vld_fh(sjpgd_bs *bs, sjpgd_fh *fh);
int sjpgd_vld_sh(sjpgd_bs *bs, const sjpgd_fh *fh, sjpgd_sh *sh);
int sjpgd_vld_qtbl(sjpgd_bs *bs, sjpgd_qtbl qt[4]);
int sjpgd_vld_htbl(sjpgd_bs *bs, sjpgd_htbl dc[4], sjpgd_htbl ac[4]);
int sjpgd_vld_app(sjpgd_bs *bs, int marker, sjpgd_app **list);
/* Finds the next marker at the byte position: the marker byte, or -1. */
int sjpgd_next_marker(sjpgd_bs *bs);

/* Sequential coefficient decoders: 0 or -5. */
int sjpgd_vld_dc(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, int32_t *diff);
int sjpgd_vld_ac8(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b);
int sjpgd_vld_ac4(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b);
int sjpgd_vld_ac2(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b);
int sjpgd_vld_ac1(sjpgd_bs *bs, const sjpgd_qtbl *qt, const sjpgd_htbl *t, sjpgd_block *b);

/* Progressive coefficient decoders for one block; eobrun carried over. */
int sjpgd_vld_dc_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int32_t *pred, int al, int16_t *blk);
void sjpgd_vld_dc_prog_refine(sjpgd_bs *bs, int al, int16_t *blk);
/* blk holds the kept coefficients, slot[k] the place of zigzag k in it or
 * SJPGD_NOT_KEPT; nz the block's non-zero bits. */
#define SJPGD_NOT_KEPT 0xFF
int sjpgd_vld_ac_prog(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al, int32_t *eobrun,
                      int16_t *blk, uint64_t *nz, const uint8_t *slot);
int sjpgd_vld_ac_prog_refine(sjpgd_bs *bs, const sjpgd_htbl *t, int ss, int se, int al,
                             int32_t *eobrun, int16_t *blk, uint64_t *nz, const uint8_t *slot);

/* Scale choice: the divisor 1, 2, 4 or 8 for a picture of w x h into a
 * destination of dw x dh. */
int sjpgd_choose_divisor(int w, int h, int dw, int dh);
/* Decoded size of a component of `full` samples at 1/divisor, never 0. */
int32_t sjpgd_scaled_size(int32_t full, int divisor);

int sjpgd_dec_seq(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result);
/* The sequential decode at a given divisor (0: exact size, straight into
 * the destination). With resize 0 the reduced picture itself is copied out:
 * the destination planes must have the components' reduced sizes. */
int sjpgd_dec_seq_at(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result, int divisor,
                     int resize);
int sjpgd_dec_prog(sjpgd *h, sthmbc_dbuf *dst, sthmb_still_result *result);
int sjpgd_ready(sjpgd *h);
void sjpgd_flush(sjpgd *h);
int sjpg_platform_init(int *err);
void sjpg_platform_deinit(void);
int sjpgd_platform_init(sjpgd *h, int *err);
void sjpgd_platform_deinit(sjpgd *h);

/* Inverse transforms of a block (raster order, dequantised) into samples. */
void sjpgd_idct8(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct4(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct2(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct1(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct8_dc(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct4_dc(int16_t *blk, int pitch, uint8_t *out);
void sjpgd_idct2_dc(int16_t *blk, int pitch, uint8_t *out);

/* Progressive reconstruction of every component at EOI. */
int sjpgd_rec_img_prog(sjpgd *h, sthmbc_dbuf *dst);

extern const uint8_t sjpg_tbl_zig_to_ras[64 + 16];
extern const uint8_t sjpg_tbl_ras_to_zig[64];

STHMB_END_DECLS

#endif
