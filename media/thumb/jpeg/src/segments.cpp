// Marker segment parsers. Every length and selector from the file is checked
// against the segment and the tables before it is used.
#include <cstdlib>

#include "sjpg/sjpgd.h"

namespace {

// Reads the segment length and checks that the whole segment is present.
int seg_length(sjpgd_bs *bs, int32_t *length) {
  // The length counts its own two bytes, so 2 means an empty segment. On success the reader stands
  // at the payload, and callers can step over len - 2 bytes without a further check.
  int32_t len = sjpgd_bs_read_byte(bs, 2);
  if (len < 2 || bs->end - bs->next < len - 2) return SJPGD_ERR_DATA;
  *length = len;
  return SJPGD_OK;
}

}  // namespace

extern "C" {

int sjpgd_vld_soi(sjpgd_bs *bs) {
  return sjpgd_bs_read_byte(bs, 2) == 0xFFD8 ? SJPGD_OK : SJPGD_ERR_DATA;
}

// Unlike sjpgd_next_marker, this accepts no fill bytes before the marker.
int sjpgd_vld_eoi(sjpgd_bs *bs) {
  return sjpgd_bs_read_byte(bs, 2) == 0xFFD9 ? SJPGD_OK : SJPGD_ERR_DATA;
}

// Expects a marker at the current byte and does not search for one. Extra FF bytes are fill, so FF
// FF DA gives 0xDA.
int sjpgd_next_marker(sjpgd_bs *bs) {
  int32_t b = sjpgd_bs_read_byte(bs, 1);
  if (b != 0xFF) return -1;
  while ((b = sjpgd_bs_read_byte(bs, 1)) == 0xFF) {
  }
  return b;  // -1 past the end
}

int sjpgd_vld_skip_seg(sjpgd_bs *bs) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  bs->next += len - 2;
  return SJPGD_OK;
}

int sjpgd_vld_dri(sjpgd_bs *bs, int32_t *length, int32_t *interval) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  // Two length bytes and the two-byte interval make 4; anything beyond them is stepped over.
  if (len < 4) return SJPGD_ERR_DATA;
  *length = len;
  *interval = sjpgd_bs_read_byte(bs, 2);
  bs->next += len - 4;
  return SJPGD_OK;
}

int sjpgd_vld_fh(sjpgd_bs *bs, sjpgd_fh *fh) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  const uint8_t *seg_end = bs->next + (len - 2);
  // The fixed part takes 8 bytes: length 2, precision 1, height 2, width 2 and count 1. Three
  // components bring the minimum to 17.
  if (len < 8) return SJPGD_ERR_DATA;
  fh->length = len;
  fh->precision = sjpgd_bs_read_byte(bs, 1);
  fh->height = sjpgd_bs_read_byte(bs, 2);
  fh->width = sjpgd_bs_read_byte(bs, 2);
  fh->count = sjpgd_bs_read_byte(bs, 1);
  if (fh->precision != 8) return SJPGD_ERR_UNSUPPORTED;
  if (fh->width == 0 || fh->height == 0) return SJPGD_ERR_DATA;
  if (fh->count > 4) return SJPGD_ERR_UNSUPPORTED;
  if (fh->count == 0 || len < 8 + 3 * fh->count) return SJPGD_ERR_DATA;
  fh->hmax = 1;
  fh->vmax = 1;
  for (int i = 0; i < fh->count; ++i) {
    fh->id[i] = sjpgd_bs_read_byte(bs, 1);
    int32_t f = sjpgd_bs_read_byte(bs, 1);
    fh->h[i] = f >> 4;
    fh->v[i] = f & 15;
    fh->tq[i] = sjpgd_bs_read_byte(bs, 1);
    // Either factor 0 has no block grid; factors above 4 and table
    // selectors above 3 do not exist in the process.
    if (fh->h[i] == 0 || fh->v[i] == 0 || fh->h[i] > 4 || fh->v[i] > 4) return SJPGD_ERR_DATA;
    if (fh->id[i] > 3 || fh->tq[i] > 3) return SJPGD_ERR_DATA;
    // Scan headers find components by id, so a repeated id would be ambiguous.
    for (int j = 0; j < i; ++j)
      if (fh->id[j] == fh->id[i]) return SJPGD_ERR_DATA;
    if (fh->h[i] > fh->hmax) fh->hmax = fh->h[i];
    if (fh->v[i] > fh->vmax) fh->vmax = fh->v[i];
  }
  // Bytes after the last component are ignored, since the length was only checked as a minimum.
  bs->next = seg_end;
  return SJPGD_OK;
}

int sjpgd_vld_sh(sjpgd_bs *bs, const sjpgd_fh *fh, sjpgd_sh *sh) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  const uint8_t *seg_end = bs->next + (len - 2);
  if (len < 3) return SJPGD_ERR_DATA;
  sh->length = len;
  sh->count = sjpgd_bs_read_byte(bs, 1);
  // Here the length must match exactly: 12 for three components.
  if (sh->count < 1 || sh->count > 4 || sh->count > fh->count || len != 6 + 2 * sh->count)
    return SJPGD_ERR_DATA;
  int32_t blocks = 0;
  for (int i = 0; i < sh->count; ++i) {
    int32_t id = sjpgd_bs_read_byte(bs, 1);
    int32_t t = sjpgd_bs_read_byte(bs, 1);
    int idx = -1;
    for (int j = 0; j < fh->count; ++j)
      if (fh->id[j] == id) idx = j;
    if (idx < 0 || (t >> 4) > 3 || (t & 15) > 3) return SJPGD_ERR_DATA;
    for (int j = 0; j < i; ++j)
      if (sh->comp[j] >= idx) return SJPGD_ERR_DATA;  // repeated or out of frame order
    sh->comp[i] = idx;
    // comp[] lists frame indices in scan order, whereas td and ta are indexed by the frame index
    // itself.
    sh->td[idx] = t >> 4;
    sh->ta[idx] = t & 15;
    blocks += fh->h[idx] * fh->v[idx];
  }
  // The limit of 10 blocks applies to an interleaved MCU; 2x2, 1x1 and 1x1 give 6. A lone
  // component is coded block by block, so its factors do not count.
  if (sh->count > 1 && blocks > 10) return SJPGD_ERR_DATA;
  sh->ss = sjpgd_bs_read_byte(bs, 1);
  sh->se = sjpgd_bs_read_byte(bs, 1);
  int32_t a = sjpgd_bs_read_byte(bs, 1);
  sh->ah = a >> 4;
  sh->al = a & 15;
  // These bounds also keep the decoders' shifts in range: 1 << al is at most 8192, and a bit
  // position in nz at most 63.
  if (sh->ss > 63 || sh->se > 63 || sh->ss > sh->se || sh->al > 13 || sh->ah > 13)
    return SJPGD_ERR_DATA;
  bs->next = seg_end;
  return SJPGD_OK;
}

int sjpgd_vld_qtbl(sjpgd_bs *bs, sjpgd_qtbl qt[4]) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  const uint8_t *seg_end = bs->next + (len - 2);
  // The segment length goes into the first entry that has none yet, or the last one when all are
  // taken. It follows the order of the segments and says nothing about the tables' selectors.
  int slot = 3;
  for (int i = 0; i < 4; ++i)
    if (qt[i].length == 0) {
      slot = i;
      break;
    }
  qt[slot].length = len;
  // A table takes 65 bytes, one for the selector and 64 values kept in zig-zag order. A length of
  // 132 thus holds two tables, and a partial one is refused after the loop.
  while (seg_end - bs->next >= 65) {
    int32_t pq = sjpgd_bs_read_byte(bs, 1);
    int sel = pq & 15;
    if (sel > 3) return SJPGD_ERR_DATA;
    // Only 8-bit tables exist for 8-bit samples.
    if ((pq >> 4) != 0) return SJPGD_ERR_DATA;
    for (int k = 0; k < 64; ++k) qt[sel].zz[k] = static_cast<uint16_t>(*bs->next++);
    qt[sel].defined = 1;
  }
  if (bs->next != seg_end) return SJPGD_ERR_DATA;
  return SJPGD_OK;
}

int sjpgd_vld_htbl(sjpgd_bs *bs, sjpgd_htbl dc[4], sjpgd_htbl ac[4]) {
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  const uint8_t *seg_end = bs->next + (len - 2);
  while (bs->next < seg_end) {
    // One class and selector byte plus 16 counts must be present before they are read directly.
    if (seg_end - bs->next < 17) return SJPGD_ERR_DATA;
    int32_t tc = *bs->next++;
    int cls = tc >> 4;
    int sel = tc & 15;
    if (cls > 1 || sel > 3) return SJPGD_ERR_DATA;
    const uint8_t *counts = bs->next;
    bs->next += 16;
    int32_t total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    // The symbols must lie inside the segment before sjpgd_htbl_build reads them.
    if (total > 256 || seg_end - bs->next < total) return SJPGD_ERR_DATA;
    // A refused table leaves the previous one in place, since the build writes its target only on
    // success. Tables read earlier from the same segment stay replaced.
    rc = sjpgd_htbl_build(cls ? &ac[sel] : &dc[sel], cls, counts, bs->next);
    if (rc != SJPGD_OK) return rc;
    bs->next += total;
  }
  return SJPGD_OK;
}

// Adds the segment to the end of the list, which must start as null. The payload is not copied: it
// points into the input, which has to outlive the list.
int sjpgd_vld_app(sjpgd_bs *bs, int marker, sjpgd_app **list) {
  (void)marker;
  int32_t len = 0;
  int rc = seg_length(bs, &len);
  if (rc != SJPGD_OK) return rc;
  auto *app = static_cast<sjpgd_app *>(std::calloc(1, sizeof(sjpgd_app)));
  if (app == nullptr) return SJPGD_ERR_DATA;
  const uint8_t *p = bs->next;
  app->length = len - 2;
  app->payload = p;
  app->kind = SJPGD_APP_OTHER;
  // The length test comes first so that the signature bytes can be read. The kind depends on those
  // bytes alone, not on the marker.
  if (app->length > 7) {
    if (p[0] == 'E' && p[1] == 'x' && p[2] == 'i' && p[3] == 'f' && p[4] == 0 && p[5] == 0)
      app->kind = SJPGD_APP_EXIF;
    else if (p[0] == 'J' && p[1] == 'F' && p[2] == 'I' && p[3] == 'F' && p[4] == 0)
      app->kind = SJPGD_APP_JFIF;
  }
  // Following the links by address handles an empty list without a special case and keeps file
  // order.
  sjpgd_app **tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = app;
  bs->next += len - 2;
  return SJPGD_OK;
}

}  // extern "C"
