// The decoder's life cycle: init, create (headers up to the first scan),
// ready (geometry, buffers, tables), decode, flush and delete.
#include <cstdlib>
#include <cstring>

#include "qorvcmn/scmn_mem.h"
#include "sjpg/sjpgd.h"
#include "sthmb/sthmb_piece.h"

namespace {

// Builds a JPEG decoder object over a picture in memory, runs it and tears it down. Creation needs
// the ready count above zero; it walks the marker segments to the first scan, picks the output
// format, then sizes the buffers and parses the tables whose positions the walk noted. Decoding
// goes through function pointers kept in the object, sequential or progressive by the frame marker
// seen. The object keeps pointers into the caller's picture, so those bytes must outlive it.
sthmb_initref g_ready;

// Frees the records only, not the payloads they point to; next is read before its record goes.
void free_apps(sjpgd *h) {
  sjpgd_app *a = h->apps;
  while (a != nullptr) {
    sjpgd_app *next = a->next;
    std::free(a);
    a = next;
  }
  h->apps = nullptr;
}

// Output geometry served: chroma sampled alike, luma 1 or 2 times the chroma
// factor in each direction. Anything else (4:1:1, 4:4:0 with unequal chroma)
// would not fit the planar layouts of the destination.
int colour_format(sjpgd_fh *fh, int32_t *format) {
  if (fh->count == 1) {
    // A one-component scan is never interleaved: its MCU is one block,
    // whatever factors the frame gives.
    fh->h[0] = fh->v[0] = fh->hmax = fh->vmax = 1;
    *format = 0;
    return SJPGD_OK;
  }
  if (fh->count != 3) return SJPGD_ERR_UNSUPPORTED;
  if (fh->h[1] != fh->h[2] || fh->v[1] != fh->v[2]) return SJPGD_ERR_UNSUPPORTED;
  if (fh->h[0] % fh->h[1] != 0 || fh->v[0] % fh->v[1] != 0) return SJPGD_ERR_UNSUPPORTED;
  // Luma 2x2 over chroma 1x1 gives a = b = 2, format 1. Luma 3 over chroma 2 was refused above,
  // because this division would drop the remainder.
  const int a = fh->h[0] / fh->h[1];
  const int b = fh->v[0] / fh->v[1];
  if (a == 2 && b == 2) {
    *format = 1;
  } else if (a == 2 && b == 1) {
    *format = 2;
  } else if (a == 1 && b == 2) {
    *format = 8;
  } else if (a == 1 && b == 1) {
    *format = 3;
  } else {
    return SJPGD_ERR_UNSUPPORTED;
  }
  return SJPGD_OK;
}

int walk_headers(sjpgd *h) {
  sjpgd_bs *bs = &h->bs;
  if (sjpgd_vld_soi(bs) != SJPGD_OK) return SJPGD_ERR_DATA;
  for (;;) {
    int32_t b = sjpgd_bs_read_byte(bs, 1);
    if (b < 0) return SJPGD_ERR_DATA;
    // Stray bytes between segments are skipped until an FF, and repeated FF bytes before the
    // marker count as fill.
    if (b != 0xFF) continue;
    int32_t m;
    while ((m = sjpgd_bs_read_byte(bs, 1)) == 0xFF) {
    }
    if (m < 0) return SJPGD_ERR_DATA;
    int rc = SJPGD_OK;
    const uint32_t pos = sjpgd_bs_get_cur_pos(bs);
    if (m == 0xC0 || m == 0xC2) {
      h->info.progressive = m == 0xC2;
      rc = sjpgd_vld_fh(bs, &h->fh);
    } else if (m == 0xC4) {
      // Bounds dht_pos: a ninth DHT segment fails the picture. The segment is only noted here and
      // skipped, for parse_tables to read later.
      if (h->dht_count >= 8) return SJPGD_ERR_DATA;
      h->dht_pos[h->dht_count++] = pos;
      rc = sjpgd_vld_skip_seg(bs);
    } else if (m == 0xDB) {
      if (h->dqt_count >= 4) return SJPGD_ERR_DATA;
      h->dqt_pos[h->dqt_count++] = pos;
      rc = sjpgd_vld_skip_seg(bs);
    } else if (m == 0xDD) {
      rc = sjpgd_vld_dri(bs, &h->dri_length, &h->restart_interval);
    } else if (m >= 0xE0 && m <= 0xEF) {
      rc = sjpgd_vld_app(bs, m, &h->apps);
    } else if (m == 0xDA) {
      // Steps back over FF DA, so the reader rests on the FF of the scan marker, as bs_sos
      // expects.
      bs->next -= 2;
      return SJPGD_OK;
    } else if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      // No segment follows these.
    } else if (m == 0xD9) {
      return SJPGD_ERR_DATA;
    } else {
      rc = sjpgd_vld_skip_seg(bs);
    }
    if (rc != SJPGD_OK) return rc;
  }
}

int parse_tables(sjpgd *h) {
  for (int i = 0; i < h->dqt_count; ++i) {
    // Works on a copy of the reader, so h->bs stays at the scan while the copy jumps back to the
    // noted segment.
    sjpgd_bs r = h->bs;
    r.next = r.first + h->dqt_pos[i];
    int rc = sjpgd_vld_qtbl(&r, h->qt);
    if (rc != SJPGD_OK) return rc;
  }
  for (int i = 0; i < h->dht_count; ++i) {
    sjpgd_bs r = h->bs;
    r.next = r.first + h->dht_pos[i];
    int rc = sjpgd_vld_htbl(&r, h->dc, h->ac);
    if (rc != SJPGD_OK) return rc;
  }
  return SJPGD_OK;
}

int32_t ceil_div(int32_t a, int32_t b) {
  return (a + b - 1) / b;
}

}  // namespace

extern "C" {

int sjpg_init(void) {
  sthmb_initref_up(&g_ready);
  return 0;
}

void sjpg_deinit(void) {
  sthmb_initref_down(&g_ready);
}

int sjpg_platform_init(int *err) {
  if (err != nullptr) *err = 0;
  return 0;
}

void sjpg_platform_deinit(void) {}

int sjpgd_platform_init(sjpgd *h, int *err) {
  if (err != nullptr) *err = 0;
  h->dec_seq = sjpgd_dec_seq;
  h->dec_prog = sjpgd_dec_prog;
  h->ready = sjpgd_ready;
  h->flush = sjpgd_flush;
  return 0;
}

void sjpgd_platform_deinit(sjpgd *h) {
  h->dec_seq = nullptr;
  h->dec_prog = nullptr;
  h->ready = nullptr;
  h->flush = nullptr;
}

// The smaller of the two whole-number ratios decides. 1600 x 1200 into 320 x 240 gives 5, below 6
// but at least 2, so the divisor is 4 and the picture decodes at 400 x 300. For small destinations
// a ratio of 1 already halves, so the reduced picture may be smaller than the destination.
int sjpgd_choose_divisor(int w, int h, int dw, int dh) {
  if (dw <= 0 || dh <= 0) return 1;
  const int rw = w / dw;
  const int rh = h / dh;
  const int m = rw < rh ? rw : rh;
  int t8 = 8, t4 = 4, t2 = 2;
  if (dw <= 350 && dh <= 250) {
    t8 = 6;
    t4 = 2;
    t2 = 1;
  } else if (dw <= 900 && dh <= 500) {
    t8 = 7;
    t4 = 3;
    t2 = 2;
  }
  if (m >= t8) return 8;
  if (m >= t4) return 4;
  if (m >= t2) return 2;
  return 1;
}

int32_t sjpgd_scaled_size(int32_t full, int divisor) {
  const int32_t n = ceil_div(full, divisor);
  return n > 0 ? n : 1;
}

// An error return leaves earlier allocations in h; sjpgd_create releases them through sjpgd_flush.
int sjpgd_ready(sjpgd *h) {
  h->block = static_cast<sjpgd_block *>(scmn_malloc_fast_align32(sizeof(sjpgd_block)));
  if (h->block == nullptr) return SJPGD_ERR_MEMORY;
  std::memset(h->block, 0, sizeof(sjpgd_block));
  const sjpgd_fh &fh = h->fh;
  // A width of 100 with hmax 2 gives 7 MCUs: luma then has 14 grid blocks, though only 13 hold
  // samples.
  h->mcux = ceil_div(fh.width, 8 * fh.hmax);
  h->mcuy = ceil_div(fh.height, 8 * fh.vmax);
  uint64_t total = 0;
  for (int i = 0; i < fh.count; ++i) {
    sjpgd_comp &c = h->comp[i];
    c.width = ceil_div(fh.width * fh.h[i], fh.hmax);
    c.height = ceil_div(fh.height * fh.v[i], fh.vmax);
    c.bw = ceil_div(c.width, 8);
    c.bh = ceil_div(c.height, 8);
    c.gbw = h->mcux * fh.h[i];
    c.gbh = h->mcuy * fh.v[i];
    c.strip_pitch = c.gbw * 8;
    c.strip_lines = fh.v[i] * 8;
    // A progressive block counts 128 bytes for 64 coefficients plus 8 for its non-zero mask. The
    // sum is 64-bit and is checked before the strips are allocated.
    total += h->info.progressive
                 ? uint64_t{128 + 8} * static_cast<uint64_t>(c.gbw) * static_cast<uint64_t>(c.gbh)
                 : static_cast<uint64_t>(c.strip_pitch) * static_cast<uint64_t>(c.strip_lines);
  }
  if (total > SJPGD_MAX_BUFFER_BYTES) return SJPGD_ERR_MEMORY;
  for (int i = 0; i < fh.count; ++i) {
    sjpgd_comp &c = h->comp[i];
    // Progressive coefficients are kept by each decode, at its scale.
    if (!h->info.progressive) {
      c.strip = static_cast<uint8_t *>(
          std::malloc(static_cast<size_t>(c.strip_pitch) * static_cast<size_t>(c.strip_lines)));
      if (c.strip == nullptr) return SJPGD_ERR_MEMORY;
    }
  }
  return parse_tables(h);
}

// Accepts a partly built object, since creation zeroed it, and nulls what it frees, so calling it
// again does no harm.
void sjpgd_flush(sjpgd *h) {
  for (sjpgd_comp &c : h->comp) {
    std::free(c.strip);
    std::free(c.coef);
    std::free(c.nz);
    c.strip = nullptr;
    c.coef = nullptr;
    c.nz = nullptr;
  }
  if (h->block != nullptr) scmn_mfree_fast_align32(h->block);
  h->block = nullptr;
}

void *sjpgd_create(const sthmb_still_src *src, sjpgd_info *info, int *err) {
  int rc = SJPGD_OK;
  sjpgd *h = nullptr;
  if (!sthmb_initref_held(&g_ready)) {
    rc = SJPGD_ERR_NOT_READY;
  } else if (src == nullptr || src->picture.length < 0 ||
             (src->picture.data == nullptr && src->picture.length != 0)) {
    rc = SJPGD_ERR_DATA;
  } else if ((h = static_cast<sjpgd *>(scmn_malloc_align32(sizeof(sjpgd)))) == nullptr) {
    rc = SJPGD_ERR_MEMORY;
  }
  if (h != nullptr) {
    // The cleanup below relies on this zeroing: a failure at whatever step finds null pointers for
    // what was not yet allocated.
    std::memset(h, 0, sizeof(*h));
    h->src = *src;
    sjpgd_bs_init(&h->bs, src->picture.data, static_cast<uint32_t>(src->picture.length));
    rc = walk_headers(h);
    // A count of 0 means the scan came before a frame header that the walk reads.
    if (rc == SJPGD_OK && h->fh.count == 0) rc = SJPGD_ERR_UNSUPPORTED;
    if (rc == SJPGD_OK) rc = colour_format(&h->fh, &h->info.format);
    if (rc == SJPGD_OK) {
      h->bs_sos = h->bs;
      h->info.width = h->fh.width;
      h->info.height = h->fh.height;
      h->info.app = h->apps;
      // Must come before the next line, which calls through the pointer set here.
      sjpgd_platform_init(h, nullptr);
      rc = h->ready(h);
    }
    if (rc != SJPGD_OK) {
      sjpgd_flush(h);
      free_apps(h);
      scmn_mfree_align32(h);
      h = nullptr;
    } else {
      // The tag goes in last, so only a fully built object passes the handle checks in decode and
      // delete.
      h->tag = SJPGD_TAG;
      h->self = h;
    }
  }
  if (info != nullptr) {
    std::memset(info, 0, sizeof(*info));
    // info->app points into the list the handle owns, so it is valid only until sjpgd_delete.
    if (h != nullptr) *info = h->info;
  }
  if (err != nullptr) *err = rc;
  return h;
}

int sjpgd_decode(void *handle, sthmbc_dbuf *dst, sthmb_still_result *result) {
  auto *h = static_cast<sjpgd *>(handle);
  sthmb_still_result local;
  if (result == nullptr) result = &local;
  std::memset(result, 0, sizeof(*result));
  if (h == nullptr || h->tag != SJPGD_TAG || h->self != h) return SJPGD_ERR_HANDLE;
  if (dst == nullptr) return SJPGD_ERR_HANDLE;
  // colour_format left a count of 1 or 3, so a grey picture needs only plane 0 filled in.
  for (int i = 0; i < h->fh.count; ++i)
    if (dst->plane[i] == nullptr || dst->width[i] <= 0 || dst->height[i] <= 0 ||
        dst->pitch[i] < dst->width[i])
      return SJPGD_ERR_HANDLE;
  int rc = h->info.progressive ? h->dec_prog(h, dst, result) : h->dec_seq(h, dst, result);
  // A decode that fails midway reports zeros, even if some rows were already written to dst.
  if (rc != SJPGD_OK) std::memset(result, 0, sizeof(*result));
  return rc;
}

void sjpgd_delete(void *handle) {
  auto *h = static_cast<sjpgd *>(handle);
  if (h == nullptr || h->tag != SJPGD_TAG || h->self != h) return;
  h->tag = 0;
  h->self = nullptr;
  // Has to run before sjpgd_platform_deinit, which nulls this pointer; in the other order the
  // strips and the block would leak.
  if (h->flush != nullptr) h->flush(h);
  free_apps(h);
  sjpgd_platform_deinit(h);
  scmn_mfree_align32(h);
}

}  // extern "C"

STHMB_STILL_PIECE(sjpg, sjpgd);
