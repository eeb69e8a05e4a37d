// Slice header of I slices and the macroblock-to-slice-group map.
#include <string.h>

#include "s264td_int.h"

int s264td_vld_head_slice_beg(s264td_bs *bs, s264td_slice *slice) {
  int32_t first = s264td_bs_read_ue(bs);
  int32_t type = s264td_bs_read_ue(bs);
  int32_t pps_id = s264td_bs_read_ue(bs);
  if (first < 0 || type < 0 || type > 9 || pps_id < 0 || pps_id > 255 || bs->over) return -1;
  if (first > 0xFFFF) return -1;
  if (type > 4) type -= 5;
  if (type != 2) return -1;
  slice->first_mb_in_slice = static_cast<uint16_t>(first);
  slice->slice_type = static_cast<uint8_t>(type);
  slice->pic_parameter_set_id = static_cast<uint8_t>(pps_id);
  return 0;
}

// Which fields are present depends on the parameter sets and the NAL unit type, so the wrong set
// would shift the reads that follow. Returns -2 for field or adaptive frame/field coding and -1
// for a value out of range or data that ran out.
int s264td_vld_head_slice_mid(s264td_bs *bs, const s264td_sps *sps, const s264td_pps *pps,
                              int nal_unit_type, int nal_ref_idc, s264td_slice *slice) {
  slice->frame_num = static_cast<uint16_t>(s264td_bs_read(bs, sps->log2_max_frame_num_minus4 + 4));
  if (!sps->frame_mbs_only_flag) {
    // field_pic_flag: a field picture (or a frame of a frame/field adaptive
    // stream) is not decoded.
    if (s264td_bs_read1(bs) || sps->mb_adaptive_frame_field_flag) return -2;
  }
  if (nal_unit_type == 5) {
    int32_t v = s264td_bs_read_ue(bs);
    if (v < 0 || v > 65535) return -1;
    slice->idr_pic_id = static_cast<uint16_t>(v);
  }
  if (sps->pic_order_cnt_type == 0) {
    slice->pic_order_cnt_lsb =
        static_cast<uint16_t>(s264td_bs_read(bs, sps->log2_max_pic_order_cnt_lsb_minus4 + 4));
    if (pps->bottom_field_pic_order_in_frame_present_flag)
      slice->delta_pic_order_cnt_bottom = s264td_bs_read_se(bs);
  } else if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag) {
    slice->delta_pic_order_cnt[0] = s264td_bs_read_se(bs);
    if (pps->bottom_field_pic_order_in_frame_present_flag)
      slice->delta_pic_order_cnt[1] = s264td_bs_read_se(bs);
  }
  // A count above 0 marks a redundant copy of the picture; only the primary one is accepted.
  if (pps->redundant_pic_cnt_present_flag) {
    int32_t v = s264td_bs_read_ue(bs);
    if (v != 0) return -1;
  }
  if (nal_ref_idc != 0) {
    if (nal_unit_type == 5) {
      slice->no_output_of_prior_pics_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
      slice->long_term_reference_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
    } else {
      slice->adaptive_ref_pic_marking_mode_flag = static_cast<uint8_t>(s264td_bs_read1(bs));
      if (slice->adaptive_ref_pic_marking_mode_flag) {
        int n = 0;
        // The marking operations are parsed to keep the reader in step, and just their number is
        // kept. Operation 0 ends the list, 5 has no operand, 3 has two and the others have one; a
        // 17th operation before the 0 is an error.
        for (;;) {
          int32_t op = s264td_bs_read_ue(bs);
          if (op < 0 || op > 6) return -1;
          if (op == 0) break;
          if (++n > 16) return -1;
          if (op == 1 || op == 3 || op == 2 || op == 6 || op == 4) {
            if (s264td_bs_read_ue(bs) < 0) return -1;
          }
          if (op == 3 && s264td_bs_read_ue(bs) < 0) return -1;
        }
        slice->mmco_count = static_cast<uint8_t>(n);
      }
    }
  }
  int32_t dqp = s264td_bs_read_se(bs);
  if (dqp < -87 || dqp > 77) return -1;
  slice->slice_qp_delta = static_cast<int8_t>(dqp);
  // A header without the deblocking fields means filter on with zero offsets, so these are set
  // before the optional part is looked at.
  slice->disable_deblocking_filter_idc = 0;
  slice->filter_offset_a = slice->filter_offset_b = 0;
  if (pps->deblocking_filter_control_present_flag) {
    int32_t idc = s264td_bs_read_ue(bs);
    if (idc < 0 || idc > 2) return -1;
    slice->disable_deblocking_filter_idc = static_cast<uint8_t>(idc);
    // With idc 1 the filter is off and no offsets are coded. They are sent halved: a coded 3 is
    // stored as 6, and the stored range is -12 to 12.
    if (idc != 1) {
      int32_t a = s264td_bs_read_se(bs), b = s264td_bs_read_se(bs);
      if (a < -6 || a > 6 || b < -6 || b > 6) return -1;
      slice->filter_offset_a = static_cast<int8_t>(2 * a);
      slice->filter_offset_b = static_cast<int8_t>(2 * b);
    }
  }
  return bs->over ? -1 : 0;
}

int s264td_vld_head_slice_end(s264td_bs *bs, const s264td_sps *sps, const s264td_pps *pps,
                              s264td_slice *slice) {
  slice->slice_group_change_cycle = 0;
  if (pps->num_slice_groups_minus1 > 0 && pps->slice_group_map_type >= 3 &&
      pps->slice_group_map_type <= 5) {
    uint32_t size =
        (sps->pic_width_in_mbs_minus1 + 1u) * (sps->pic_height_in_map_units_minus1 + 1u);
    uint32_t rate = pps->slice_group_change_rate_minus1 + 1u;
    // Ceil(Log2(size / rate + 1)) with an exact division: for a quotient
    // with a fraction it is the width of the next integer above it.
    uint32_t q = size / rate;
    // For 99 map units at rate 10, q is 9 with a remainder, so the width is that of 11, 4 bits; at
    // rate 33 the division is exact and 4 needs 2 bits.
    int bits = scmn_ceil_log2(size % rate == 0 ? q + 1 : q + 2);
    if (bits > 0) slice->slice_group_change_cycle = static_cast<uint16_t>(s264td_bs_read(bs, bits));
  }
  return bs->over ? -1 : 0;
}

namespace {

// Grows group 0 as a spiral from the middle of the map until it has units0 units, the rest staying
// in group 1; dir picks the turning sense. On a 3 by 3 map with dir 0 and units0 3 it takes (1,1),
// (0,1) and (0,0), as x and y.
void box_out(uint16_t *map, int w, int h, int units0, int dir) {
  int size = w * h;
  for (int i = 0; i < size; ++i) map[i] = 1;
  int x = (w - dir) / 2, y = (h - dir) / 2;
  int left = x, top = y, right = x, bottom = y;
  int xdir = dir - 1, ydir = dir;
  for (int k = 0; k < units0;) {
    int vacant = map[y * w + x] == 1;
    if (vacant) map[y * w + x] = 0;
    // At a picture edge the bounds are clamped and the walk passes over units already taken. Only
    // fresh ones count, and units0 is at most w * h, so the loop ends.
    k += vacant;
    if (xdir == -1 && x == left) {
      left = left > 0 ? left - 1 : 0;
      x = left;
      xdir = 0;
      ydir = 2 * dir - 1;
    } else if (xdir == 1 && x == right) {
      right = right < w - 1 ? right + 1 : w - 1;
      x = right;
      xdir = 0;
      ydir = 1 - 2 * dir;
    } else if (ydir == -1 && y == top) {
      top = top > 0 ? top - 1 : 0;
      y = top;
      xdir = 1 - 2 * dir;
      ydir = 0;
    } else if (ydir == 1 && y == bottom) {
      bottom = bottom < h - 1 ? bottom + 1 : h - 1;
      y = bottom;
      xdir = 2 * dir - 1;
      ydir = 0;
    } else {
      x += xdir;
      y += ydir;
    }
  }
}

}  // namespace

int s264td_fmo_build(const s264td_pps *pps, int w, int h, int change_cycle, uint16_t *map) {
  int size = w * h;
  int groups = pps->num_slice_groups_minus1 + 1;
  if (groups == 1) {
    memset(map, 0, sizeof(uint16_t) * size);
    return 0;
  }
  int rate = pps->slice_group_change_rate_minus1 + 1;
  // The changing group never exceeds the picture, however large the cycle is.
  int units0 = change_cycle * rate < size ? change_cycle * rate : size;
  int dir = pps->slice_group_change_direction_flag;
  int upper_left = dir ? size - units0 : units0;
  switch (pps->slice_group_map_type) {
    case 0: {
      // Each run must be shorter than the map before any of it is written.
      for (int g = 0; g < groups; ++g)
        if (pps->run_length_minus1[g] >= size) return -1;
      int i = 0;
      // The runs repeat in group order until the map is full: lengths 3 and 2 over 7 units give 0
      // 0 0 1 1 0 0.
      do {
        for (int g = 0; g < groups && i < size; i += pps->run_length_minus1[g++] + 1)
          for (int j = 0; j <= pps->run_length_minus1[g] && i + j < size; ++j)
            map[i + j] = static_cast<uint16_t>(g);
      } while (i < size);
      return 0;
    }
    case 1:
      // Each row is shifted by half the group count: with two groups, rows alternate between 0 1 0
      // 1 and 1 0 1 0.
      for (int i = 0; i < size; ++i)
        map[i] = static_cast<uint16_t>(((i % w) + (((i / w) * groups) / 2)) % groups);
      return 0;
    case 2:
      for (int g = 0; g < groups - 1; ++g)
        if (pps->top_left[g] >= size || pps->bottom_right[g] >= size) return -1;
      for (int i = 0; i < size; ++i) map[i] = static_cast<uint16_t>(groups - 1);
      // Painted from the highest group down, so where rectangles overlap the lowest group number
      // wins; units outside them all keep the last group.
      for (int g = groups - 2; g >= 0; --g) {
        int yt = pps->top_left[g] / w, xt = pps->top_left[g] % w;
        int yb = pps->bottom_right[g] / w, xb = pps->bottom_right[g] % w;
        for (int y = yt; y <= yb; ++y)
          for (int x = xt; x <= xb; ++x) map[y * w + x] = static_cast<uint16_t>(g);
      }
      return 0;
    case 3:
      box_out(map, w, h, units0, dir);
      return 0;
    case 4:
      for (int i = 0; i < size; ++i) map[i] = static_cast<uint16_t>(i < upper_left ? dir : 1 - dir);
      return 0;
    case 5: {
      // k counts down the columns while the map is stored by rows, which makes the split run from
      // left to right.
      int k = 0;
      for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y, ++k)
          map[y * w + x] = static_cast<uint16_t>(k < upper_left ? dir : 1 - dir);
      return 0;
    }
    case 6:
      if (pps->pic_size_in_map_units_minus1 + 1 != size || pps->slice_group_id == nullptr)
        return -1;
      for (int i = 0; i < size; ++i) map[i] = pps->slice_group_id[i];
      return 0;
    default:
      return -1;
  }
}

int s264td_fmo_init(s264td *h, const s264td_pps *pps) {
  return s264td_fmo_build(pps, h->width_mbs, h->height_mbs, h->slice.slice_group_change_cycle,
                          h->sgmap);
}

// Moves to the next macroblock of the same slice group. When the group has none left the address
// becomes 0xFFFF, and past the last macroblock mb_x and mb_y keep their old values.
void s264td_fmo_next_mb(s264td *h, s264td_mb *mb) {
  int addr = mb->mb_addr;
  if (h->cur_pps->num_slice_groups_minus1 > 0) {
    uint16_t g = h->sgmap[addr];
    int n = addr + 1;
    while (n < h->mb_count && h->sgmap[n] != g) ++n;
    addr = n < h->mb_count ? n : 0xFFFF;
  } else {
    addr += 1;
  }
  mb->mb_addr = static_cast<uint16_t>(addr);
  if (addr < h->mb_count) {
    mb->mb_y = static_cast<uint8_t>(addr / h->width_mbs);
    mb->mb_x = static_cast<uint8_t>(addr % h->width_mbs);
  }
  --h->mbs_left;
}
