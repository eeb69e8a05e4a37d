// The H.263 and Sorenson decoder's handle, header records, macroblock work
// block and the functions its parts share.
#ifndef STHMB_VIDEO_H263_S263TD_INT_H
#define STHMB_VIDEO_H263_S263TD_INT_H

#include <stdint.h>

#include "sthmb/sthmb_codec.h"
#include "svdt/svdt_bits.h"
#include "svdt/svdt_conv.h"

constexpr uint32_t S263TD_TAG = 0x36335444;

// Option flags of a picture.
enum : uint16_t {
  S263_OPT_ANY = 0x001,  // unrestricted vectors, advanced prediction or deblocking
  S263_OPT_UMV_PLUS = 0x002,
  S263_OPT_UMV = 0x004,
  S263_OPT_4MV = 0x008,
  S263_OPT_AP = 0x010,
  S263_OPT_AIC = 0x020,
  S263_OPT_DF = 0x040,
  S263_OPT_SS = 0x080,
  S263_OPT_MQ = 0x100,
  S263_OPT_GOB = 0x200  // a GOB header was read in this picture
};

// Per-macroblock word.
enum : uint32_t {
  S263_MBW_SEG = 0xFFu,  // segment counter when decoded
  S263_MBW_INTRA = 1u << 15,
  S263_MBW_QUANT_SHIFT = 24,  // 5 bits
  S263_MBW_DONE = 1u << 30
};

// Prediction availability of a macroblock or block.
enum : uint8_t { S263_AV_UP = 1, S263_AV_LEFT = 2 };

// Errors of the picture-size checks, passed through the unit parser.
enum { S263_SIZE_ZERO = -6, S263_SIZE_LARGE = -3 };

struct s263td_pic_hdr {
  uint8_t mb_w, mb_h;  // macroblock columns, rows (rounded up)
  uint8_t pct;         // picture coding type: 0 intra, 1 inter (Sorenson: 2 disposable)
  uint8_t sfmt;        // source format 1..6; with PLUSPTYPE the last OPPTYPE's
  uint8_t plus;        // 1: PLUSPTYPE
  uint8_t pquant;
  uint8_t rtype;
  uint8_t cpcf;  // custom picture clock frequency
  uint8_t tr;
  uint16_t opt;
  uint16_t width, height;
};

struct s263td_slice_hdr {
  uint16_t mba, gfid;
  uint8_t squant;
};

struct s263td_gob_hdr {
  uint16_t gn, gfid;
  uint8_t gquant;
};

// The unit parser's result record.
struct s263td_bsout {
  int32_t complete;
  int32_t width, height;
  int32_t consumed;  // bytes of the unit read
  int32_t reserved;
  int32_t sc_num;  // 31 when the unit ended at an end-of-sequence code
  int32_t pct;
};

// Macroblock work block: the common block, then what the H.263 parser
// keeps of the macroblock.
struct s263td_mb {
  svdt_mb m;  // coefficients, counts, DC-only flags, position, QUANT, type, pattern
  uint8_t avail;
  uint8_t intra_mode;
  uint8_t rows[6];  // per block: bit r set when row r may hold a non-zero value
};

struct s263td;
// Receives every macroblock's coefficients just before the transform.
typedef void (*s263td_coef_hook)(void *ctx, const s263td *h, const s263td_mb *mb);

struct s263td {
  uint32_t tag;
  s263td *self;
  s263td_mb *mb;
  svdt_bits bs;
  s263td_pic_hdr pic;
  s263td_slice_hdr slice;
  s263td_gob_hdr gob;
  // The picture in progress.
  uint8_t alloc_w, alloc_h;  // macroblock size the stores were made for
  uint16_t mb_count, mbs_left;
  uint8_t quant;
  uint16_t opt;
  uint8_t pct;
  uint8_t in_picture;
  uint16_t mb_index;
  uint8_t mb_x, mb_y;
  int16_t (*row_store)[4][8];  // per column: entries 0-3 of 8 values
  int16_t (*left_store)[8];    // entries 0-3
  uint32_t *mbw;
  uint8_t *written;  // per macroblock: written since the frame was allocated
  sthmbc_frmbuf frame;
  int32_t pitch_y, pitch_c;
  uint16_t seg;
  uint8_t sorenson;      // a Sorenson header was read on this handle
  uint8_t pic_sorenson;  // the picture in progress is a Sorenson picture
  int32_t mode;
  s263td_coef_hook hook;
  void *hook_ctx;
};

// Headers: 0 or -1 (Sorenson also -6; the size checks S263_SIZE_*).
int s263td_vld_head_pic(svdt_bits *bs, s263td_pic_hdr *pic);
int s263td_vld_head_pic_sorrenson(svdt_bits *bs, s263td_pic_hdr *pic);
// 1 header read, 0 none here, -1 group number out of range.
int s263td_vld_head_gob(svdt_bits *bs, s263td_gob_hdr *gob);
int s263td_vld_head_slice(svdt_bits *bs, const s263td_pic_hdr *pic, int first,
                          s263td_slice_hdr *slice);
// Next bits are a start code, after zero stuffing up to a byte boundary.
bool s263td_at_start_code(svdt_bits *bs);

// Frees the frame buffer and the size-dependent stores.
void s263td_free_stores(s263td *h);
// One unit of the access unit.
int s263td_bs(s263td *h, const uint8_t *data, int32_t len, s263td_bsout *out);

// Macroblock layer.
int s263td_vld_mb(s263td *h, s263td_mb *mb);
void s263td_aic(s263td_mb *mb, int16_t (*up)[8], int16_t (*left)[8], int intra_mode, int avail);
void s263td_aic_pred(int16_t *block, int16_t *up, int16_t *left, int intra_mode, int avail);
void s263td_aic_clear(int16_t (*row)[4][8], int16_t (*left)[8], int columns);
void s263td_aic_default(int16_t (*row)[8], int16_t (*left)[8]);
void s263td_recon(s263td *h, s263td_mb *mb);

// Deblocking of one macroblock's edges in one plane, and of the frame.
void s263t_filt_hor(uint8_t *p, uint16_t quant_pair, int pitch, int luma);
void s263t_filt_ver(uint8_t *p, uint16_t quant_pair, int pitch, int luma);
void s263td_deblock(s263td *h);

#endif
