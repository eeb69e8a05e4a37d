// Parameter-set syntax, held against what the decoder takes.
#include "s264td_ps.h"

#include <stdlib.h>
#include <string.h>

#include "s264t_tables.h"

namespace {

// A ue(v) within 0..max, or -1.
int ue_max(s264td_bs *bs, int32_t max) {
  int32_t v = s264td_bs_read_ue(bs);
  return v < 0 || v > max ? -1 : v;
}

// Leaves *out untouched when the value is out of range, so callers may use it only after a true
// result.
bool se_range(s264td_bs *bs, int32_t lo, int32_t hi, int32_t *out) {
  int32_t v = s264td_bs_read_se(bs);
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Steps over HRD parameters without storing them. The count read is one less than the number of
// entries, hence the inclusive loop: a count of 0 still skips one entry.
int skip_hrd(s264td_bs *bs) {
  int cnt = ue_max(bs, 31);
  if (cnt < 0) return -1;
  s264td_bs_skip(bs, 8);
  for (int i = 0; i <= cnt; ++i) {
    if (s264td_bs_read_ue(bs) < 0 || s264td_bs_read_ue(bs) < 0) return -1;
    s264td_bs_skip(bs, 1);
  }
  s264td_bs_skip(bs, 20);
  // The skips report nothing themselves, so running past the end is caught once here.
  return bs->over ? -1 : 0;
}

// Walks the optional VUI blocks in bitstream order and keeps only the two timing fields;
// everything else is consumed so that the following fields line up. Needs sps->max_num_ref_frames
// to be parsed already, as the last check compares against it.
int vui_dec(s264td_bs *bs, s264td_sps *sps) {
  if (s264td_bs_read1(bs)) {
    uint32_t idc = s264td_bs_read(bs, 8);
    if (idc > 16 && idc != 255) return -1;
    // 255 means the aspect ratio is written out as two 16-bit numbers instead of a table index.
    if (idc == 255) {
      s264td_bs_skip(bs, 16);
      s264td_bs_skip(bs, 16);
    }
  }
  if (s264td_bs_read1(bs)) s264td_bs_skip(bs, 1);
  if (s264td_bs_read1(bs)) {
    s264td_bs_skip(bs, 4);
    if (s264td_bs_read1(bs)) s264td_bs_skip(bs, 24);
  }
  if (s264td_bs_read1(bs)) {
    if (s264td_bs_read_ue(bs) < 0 || s264td_bs_read_ue(bs) < 0) return -1;
  }
  if (s264td_bs_read1(bs)) {
    sps->num_units_in_tick = s264td_bs_read_long(bs, 32);
    sps->time_scale = s264td_bs_read_long(bs, 32);
    s264td_bs_skip(bs, 1);
  }
  // Both HRD flags are kept, because one further bit follows if either block was present.
  uint32_t nal_hrd = s264td_bs_read1(bs);
  if (nal_hrd && skip_hrd(bs) < 0) return -1;
  uint32_t vcl_hrd = s264td_bs_read1(bs);
  if (vcl_hrd && skip_hrd(bs) < 0) return -1;
  if (nal_hrd || vcl_hrd) s264td_bs_skip(bs, 1);
  s264td_bs_skip(bs, 1);  // pic_struct_present_flag
  if (!s264td_bs_read1(bs)) return bs->over ? -1 : 0;
  s264td_bs_skip(bs, 1);
  for (int i = 0; i < 4; ++i)
    if (ue_max(bs, 16) < 0) return -1;
  int32_t reorder = s264td_bs_read_ue(bs);
  int32_t dec_buf = s264td_bs_read_ue(bs);
  // The picture buffer must hold at least the reordered frames and the reference frames: with 4
  // reference frames, a buffer of 3 is rejected.
  if (reorder < 0 || dec_buf < reorder || dec_buf < sps->max_num_ref_frames) return -1;
  return bs->over ? -1 : 0;
}

// Zeroes the record but keeps its links, so a resent set stays at its place in the list and fields
// its new syntax omits read as 0.
void clear_sps(s264td_sps *sps) {
  s264td_sps *n = sps->next, *p = sps->prev;
  memset(sps, 0, sizeof *sps);
  sps->next = n;
  sps->prev = p;
}

// The slice group map is released first, since the memset would lose the only pointer the record
// has to it.
void clear_pps(s264td_pps *pps) {
  free(pps->slice_group_id);
  s264td_pps *n = pps->next, *p = pps->prev;
  memset(pps, 0, sizeof *pps);
  pps->next = n;
  pps->prev = p;
}

// Takes rec out of the list without freeing it. A record with no predecessor is the head, so the
// list pointer itself moves on.
template <class T>
void unlink(T **list, T *rec) {
  if (rec->prev != nullptr)
    rec->prev->next = rec->next;
  else
    *list = rec->next;
  if (rec->next != nullptr) rec->next->prev = rec->prev;
}

// Adds a zeroed record at the front. calloc leaves prev null, which unlink relies on to recognise
// the head, and gives the parsers the zeroed fields they expect. On failure the list is unchanged.
template <class T>
T *alloc_head(T **list) {
  T *rec = static_cast<T *>(calloc(1, sizeof(T)));
  if (rec == nullptr) return nullptr;
  rec->next = *list;
  if (*list != nullptr) (*list)->prev = rec;
  *list = rec;
  return rec;
}

}  // namespace

// Decodes deltas in zigzag order and stores the values in raster order. Once next becomes 0 no
// more deltas are read and the last value repeats: after 20, a delta of -20 fills this and all
// remaining positions with 20. If it is 0 at the first position (8 - 8), the list is filled with
// 8s and *use_default is set, so the flag has to be consulted before the list.
int s264td_scaling_list_dec(s264td_bs *bs, uint8_t *list, int size, uint8_t *use_default) {
  const uint8_t *scan = size == 16 ? s264t_tbl_zigzag4x4 : s264t_tbl_zigzag8x8;
  int last = 8, next = 8;
  *use_default = 0;
  for (int j = 0; j < size; ++j) {
    if (next != 0) {
      int32_t delta = s264td_bs_read_se(bs);
      if (delta < -128 || delta > 127) return -1;
      // Adding 256 keeps the sum non-negative, so values wrap within 0..255: last 8 with delta -10
      // gives 254.
      next = (last + delta + 256) % 256;
      if (j == 0 && next == 0) *use_default = 1;
    }
    int v = next == 0 ? last : next;
    list[scan[j]] = static_cast<uint8_t>(v);
    last = v;
  }
  return bs->over ? -1 : 0;
}

// Works on a copy, so the caller's reader stays at the start and s264td_sps_dec can read the same
// bits again. The 24 skipped bits are the three bytes that function reads before the id.
int s264td_sps_peek_paramset_id(const s264td_bs *bs) {
  s264td_bs copy = *bs;
  s264td_bs_skip(&copy, 24);
  int32_t id = s264td_bs_read_ue(&copy);
  return id < 0 || id > 31 ? -1 : id;
}

int s264td_pps_peek_paramset_id(const s264td_bs *bs) {
  s264td_bs copy = *bs;
  int32_t id = s264td_bs_read_ue(&copy);
  return id < 0 || id > 255 ? -1 : id;
}

// Linear search returning the list's own record, or null. The pointer dangles once that record is
// freed, and its contents change when a set with the same id arrives.
s264td_sps *s264td_sps_get(s264td_sps *list, int id) {
  for (; list != nullptr; list = list->next)
    if (list->seq_parameter_set_id == id) return list;
  return nullptr;
}

s264td_pps *s264td_pps_get(s264td_pps *list, int id) {
  for (; list != nullptr; list = list->next)
    if (list->pic_parameter_set_id == id) return list;
  return nullptr;
}

s264td_sps *s264td_sps_alloc(s264td_sps **list) {
  return alloc_head(list);
}
s264td_pps *s264td_pps_alloc(s264td_pps **list) {
  return alloc_head(list);
}

void s264td_sps_free(s264td_sps **list, s264td_sps *sps) {
  unlink(list, sps);
  free(sps);
}

// The record owns its slice group map, so both go together; the pointer may be null if no map was
// stored.
void s264td_pps_free(s264td_pps **list, s264td_pps *pps) {
  unlink(list, pps);
  free(pps->slice_group_id);
  free(pps);
}

// Frees the head until none is left, so *list ends up null and can be filled again.
void s264td_sps_free_all(s264td_sps **list) {
  while (*list != nullptr) s264td_sps_free(list, *list);
}

void s264td_pps_free_all(s264td_pps **list) {
  while (*list != nullptr) s264td_pps_free(list, *list);
}

// Parses into a record that must be zeroed beforehand: fields inside conditional branches are not
// written otherwise. Returning -1 can leave it half filled, and ps_nal then drops it.
int s264td_sps_dec(s264td_bs *bs, s264td_sps *sps) {
  sps->profile_idc = static_cast<uint8_t>(s264td_bs_read(bs, 8));
  sps->constraint_flags = static_cast<uint8_t>(s264td_bs_read(bs, 8));
  sps->level_idc = static_cast<uint8_t>(s264td_bs_read(bs, 8));
  switch (sps->profile_idc) {
    case 66:
    case 77:
    case 100:
    case 110:
    case 122:
    case 144:
      break;
    default:
      return -1;
  }
  int id = ue_max(bs, 31);
  if (id < 0) return -1;
  sps->seq_parameter_set_id = static_cast<uint8_t>(id);
  // Profiles below 100 carry no chroma format, so 4:2:0 is assumed for them.
  sps->chroma_format_idc = 1;
  if (sps->profile_idc >= 100) {
    int v = ue_max(bs, 3);
    if (v < 0) return -1;
    sps->chroma_format_idc = static_cast<uint8_t>(v);
    if (v == 3) sps->separate_colour_plane_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    // Declarators in one statement are initialised left to right, so luma is read before chroma,
    // as the bitstream has them. The paired reads further down depend on the same rule.
    int bl = ue_max(bs, 4), bc = ue_max(bs, 4);
    if (bl < 0 || bc < 0) return -1;
    sps->bit_depth_luma_minus8 = static_cast<uint8_t>(bl);
    sps->bit_depth_chroma_minus8 = static_cast<uint8_t>(bc);
    sps->qpprime_y_zero_transform_bypass_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    sps->seq_scaling_matrix_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    if (sps->seq_scaling_matrix_present_flag) {
      for (int i = 0; i < 8; ++i) {
        sps->seq_scaling_list_present_flag[i] = static_cast<uint8_t>(s264td_bs_read1(bs));
        if (!sps->seq_scaling_list_present_flag[i]) continue;
        // Lists 0..5 are 4x4 and 6..7 are 8x8, so i = 7 lands in scaling8x8[1].
        uint8_t *list = i < 6 ? sps->scaling4x4[i] : sps->scaling8x8[i - 6];
        if (s264td_scaling_list_dec(bs, list, i < 6 ? 16 : 64, &sps->use_default[i]) < 0) return -1;
      }
    }
  }
  int v = ue_max(bs, 12);
  if (v < 0) return -1;
  sps->log2_max_frame_num_minus4 = static_cast<uint8_t>(v);
  v = ue_max(bs, 2);
  if (v < 0) return -1;
  sps->pic_order_cnt_type = static_cast<uint8_t>(v);
  if (v == 0) {
    v = ue_max(bs, 12);
    if (v < 0) return -1;
    sps->log2_max_pic_order_cnt_lsb_minus4 = static_cast<uint8_t>(v);
  } else if (v == 1) {
    sps->delta_pic_order_always_zero_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    int32_t a, b;
    // The lower bound leaves out INT32_MIN, which the loop below treats as a failed read. The ||
    // also fixes the order: a is read before b.
    if (!se_range(bs, -0x7FFFFFFF, 0x7FFFFFFF, &a) || !se_range(bs, -0x7FFFFFFF, 0x7FFFFFFF, &b))
      return -1;
    sps->offset_for_non_ref_pic = a;
    sps->offset_for_top_to_bottom_field = b;
    int n = ue_max(bs, 255);
    if (n < 0) return -1;
    sps->num_ref_frames_in_pic_order_cnt_cycle = static_cast<uint8_t>(n);
    // The cycle's offsets are read and dropped; only their number is stored, but the reader has to
    // pass them to reach the next field.
    for (int i = 0; i < n; ++i)
      if (s264td_bs_read_se(bs) == INT32_MIN) return -1;
  }
  v = ue_max(bs, 16);
  if (v < 0) return -1;
  sps->max_num_ref_frames = static_cast<uint8_t>(v);
  sps->gaps_in_frame_num_value_allowed_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  // Both values are sizes minus one, so the limits are 119 and 67.
  int w = ue_max(bs, S264TD_MAX_WIDTH_MBS - 1), h = ue_max(bs, S264TD_MAX_HEIGHT_MBS - 1);
  if (w < 0 || h < 0) return -1;
  sps->pic_width_in_mbs_minus1 = static_cast<uint16_t>(w);
  sps->pic_height_in_map_units_minus1 = static_cast<uint16_t>(h);
  sps->frame_mbs_only_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  // Without frame-only coding a map unit covers two macroblock rows: h = 33 gives 68 rows and
  // passes, h = 34 gives 70 and fails.
  if (!sps->frame_mbs_only_flag) {
    sps->mb_adaptive_frame_field_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    // A frame of field-pair height; its rows must still fit the limit.
    if (2 * (h + 1) > S264TD_MAX_HEIGHT_MBS) return -1;
  }
  sps->direct_8x8_inference_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  sps->frame_cropping_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  if (sps->frame_cropping_flag) {
    int c[4];
    // The bound of 8704 keeps each offset within its 16-bit field.
    for (int &x : c) {
      x = ue_max(bs, 8 * 1088);
      if (x < 0) return -1;
    }
    sps->frame_crop_left_offset = static_cast<uint16_t>(c[0]);
    sps->frame_crop_right_offset = static_cast<uint16_t>(c[1]);
    sps->frame_crop_top_offset = static_cast<uint16_t>(c[2]);
    sps->frame_crop_bottom_offset = static_cast<uint16_t>(c[3]);
  }
  sps->vui_parameters_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  // Single-bit reads are not checked one by one, so an overrun is caught here before the VUI flag
  // is acted on.
  if (bs->over) return -1;
  if (!sps->vui_parameters_present_flag) return 0;
  return vui_dec(bs, sps);
}

// Like the SPS parser, needs a zeroed record. It does not look up the SPS it names, so a PPS may
// arrive before it.
int s264td_pps_dec(s264td_bs *bs, s264td_pps *pps) {
  int id = ue_max(bs, 255), sid = ue_max(bs, 31);
  if (id < 0 || sid < 0) return -1;
  pps->pic_parameter_set_id = static_cast<uint8_t>(id);
  pps->seq_parameter_set_id = static_cast<uint8_t>(sid);
  pps->entropy_coding_mode_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  pps->bottom_field_pic_order_in_frame_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  int groups = ue_max(bs, 7);
  if (groups < 0) return -1;
  pps->num_slice_groups_minus1 = static_cast<uint8_t>(groups);
  // groups is the number of slice groups minus one. Type 0 therefore stores groups + 1 run
  // lengths, while type 2 stores only groups rectangles, the last group taking whatever they
  // leave. Type 1 has no further fields.
  if (groups > 0) {
    int type = ue_max(bs, 6);
    if (type < 0) return -1;
    pps->slice_group_map_type = static_cast<uint8_t>(type);
    if (type == 0) {
      for (int i = 0; i <= groups; ++i) {
        int v = ue_max(bs, S264TD_MAX_WIDTH_MBS * S264TD_MAX_HEIGHT_MBS);
        if (v < 0) return -1;
        pps->run_length_minus1[i] = static_cast<uint16_t>(v);
      }
    } else if (type == 2) {
      for (int i = 0; i < groups; ++i) {
        int tl = ue_max(bs, S264TD_MAX_WIDTH_MBS * S264TD_MAX_HEIGHT_MBS);
        int br = ue_max(bs, S264TD_MAX_WIDTH_MBS * S264TD_MAX_HEIGHT_MBS);
        // A rectangle whose top-left lies after its bottom-right in raster order is rejected.
        if (tl < 0 || br < 0 || tl > br) return -1;
        pps->top_left[i] = static_cast<uint16_t>(tl);
        pps->bottom_right[i] = static_cast<uint16_t>(br);
      }
    } else if (type >= 3 && type <= 5) {
      pps->slice_group_change_direction_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
      int v = ue_max(bs, S264TD_MAX_WIDTH_MBS * S264TD_MAX_HEIGHT_MBS - 1);
      if (v < 0) return -1;
      pps->slice_group_change_rate_minus1 = static_cast<uint16_t>(v);
    } else if (type == 6) {
      // The count sizes an allocation: capped at the largest picture.
      int n = ue_max(bs, S264TD_MAX_WIDTH_MBS * S264TD_MAX_HEIGHT_MBS - 1);
      if (n < 0) return -1;
      pps->pic_size_in_map_units_minus1 = static_cast<uint16_t>(n);
      // Releases any earlier map so that parsing twice into one record does not leak. From here
      // the record owns the new array, also when a later field fails.
      free(pps->slice_group_id);
      pps->slice_group_id = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * (n + 1)));
      if (pps->slice_group_id == nullptr) return -1;
      // The width can encode more than there are groups: groups = 2 means three groups and 2 bits,
      // so a 3 can be read and has to be refused below.
      int bits = scmn_ceil_log2(static_cast<uint32_t>(groups + 1));
      for (int i = 0; i <= n; ++i) {
        uint32_t g = bits > 0 ? s264td_bs_read(bs, bits) : 0;
        if (g > static_cast<uint32_t>(groups)) return -1;
        pps->slice_group_id[i] = static_cast<uint16_t>(g);
      }
    }
  }
  int l0 = ue_max(bs, 31), l1 = ue_max(bs, 31);
  if (l0 < 0 || l1 < 0) return -1;
  pps->num_ref_idx_l0_default_active_minus1 = static_cast<uint8_t>(l0);
  pps->num_ref_idx_l1_default_active_minus1 = static_cast<uint8_t>(l1);
  pps->weighted_pred_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  pps->weighted_bipred_idc = static_cast<uint8_t>(s264td_bs_read(bs, 2));
  // Two bits can also give 3, which has no meaning here.
  if (pps->weighted_bipred_idc > 2) return -1;
  int32_t qp, qs, cqp;
  if (!se_range(bs, -26, 25, &qp) || !se_range(bs, -26, 25, &qs) || !se_range(bs, -12, 12, &cqp))
    return -1;
  pps->pic_init_qp_minus26 = static_cast<int8_t>(qp);
  pps->pic_init_qs_minus26 = static_cast<int8_t>(qs);
  pps->chroma_qp_index_offset = static_cast<int8_t>(cqp);
  pps->deblocking_filter_control_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  pps->constrained_intra_pred_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  pps->redundant_pic_cnt_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  if (bs->over) return -1;
  // The second chroma offset defaults to the first and is replaced only if the optional tail
  // follows. This has to come before the early return, or short sets would keep 0.
  pps->second_chroma_qp_index_offset = pps->chroma_qp_index_offset;
  if (!s264td_bs_is_more_rbsp_data(bs)) return 0;
  pps->transform_8x8_mode_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  pps->pic_scaling_matrix_present_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
  if (pps->pic_scaling_matrix_present_flag) {
    // The two 8x8 lists are present only with the 8x8 transform, so the count is 6 or 8 and
    // depends on the flag read just above.
    for (int i = 0; i < 6 + 2 * pps->transform_8x8_mode_flag; ++i) {
      pps->pic_scaling_list_present_flag[i] = static_cast<uint8_t>(s264td_bs_read1(bs));
      if (!pps->pic_scaling_list_present_flag[i]) continue;
      uint8_t *list = i < 6 ? pps->scaling4x4[i] : pps->scaling8x8[i - 6];
      if (s264td_scaling_list_dec(bs, list, i < 6 ? 16 : 64, &pps->use_default[i]) < 0) return -1;
    }
  }
  // Range of the standard (the same as chroma_qp_index_offset's).
  if (!se_range(bs, -12, 12, &cqp)) return -1;
  pps->second_chroma_qp_index_offset = static_cast<int8_t>(cqp);
  return bs->over ? -1 : 0;
}

namespace {

// Peek the id, reuse the record stored under it (cleared) or add one, parse;
// a set that fails to parse is dropped with the one it replaced.
template <class T, int (*peek)(const s264td_bs *), T *(*get)(T *, int), T *(*alloc)(T **),
          int (*dec)(s264td_bs *, T *), void (*drop)(T **, T *), void (*clear)(T *)>
int ps_nal(s264td_bs *bs, T **list) {
  // peek leaves bs where it was, so dec starts from the first bit and reads this same id.
  int id = peek(bs);
  if (id < 0) return -1;
  // Looking up before allocating keeps at most one record per id in the list.
  T *rec = get(*list, id);
  if (rec != nullptr)
    clear(rec);
  else if ((rec = alloc(list)) == nullptr)
    return -1;
  // A half-parsed record must not stay: it could be found under its id, or under id 0 if parsing
  // stopped before the id was stored.
  if (dec(bs, rec) < 0) {
    drop(list, rec);
    return -1;
  }
  s264td_bs_read_rbsp_trailing_bits(bs);
  return 0;
}

}  // namespace

// The functions are template arguments, so one body serves both kinds of set; clear_sps and
// s264td_sps_free have no owned memory to handle beyond the record.
int s264td_sps_nal(s264td_bs *bs, s264td_sps **list) {
  return ps_nal<s264td_sps, s264td_sps_peek_paramset_id, s264td_sps_get, s264td_sps_alloc,
                s264td_sps_dec, s264td_sps_free, clear_sps>(bs, list);
}

int s264td_pps_nal(s264td_bs *bs, s264td_pps **list) {
  return ps_nal<s264td_pps, s264td_pps_peek_paramset_id, s264td_pps_get, s264td_pps_alloc,
                s264td_pps_dec, s264td_pps_free, clear_pps>(bs, list);
}
