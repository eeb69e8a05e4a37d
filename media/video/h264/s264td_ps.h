// Sequence and picture parameter sets, kept in two lists per decoder.
#ifndef STHMB_VIDEO_H264_S264TD_PS_H
#define STHMB_VIDEO_H264_S264TD_PS_H

#include <stdint.h>

#include "s264td_bs.h"

// Largest picture the decoder takes, in macroblocks.
constexpr int S264TD_MAX_WIDTH_MBS = 120;
// Together with the width this allows 1920x1088 luma samples. The product, 8160, also bounds the
// slice group values and fits in 16 bits.
constexpr int S264TD_MAX_HEIGHT_MBS = 68;

// One parsed sequence parameter set and its links in a doubly linked list. It holds no owned
// pointers, so freeing the record is enough.
struct s264td_sps {
  s264td_sps *next, *prev;
  uint8_t profile_idc, constraint_flags, level_idc, seq_parameter_set_id;
  uint8_t chroma_format_idc, separate_colour_plane_flag;
  uint8_t bit_depth_luma_minus8, bit_depth_chroma_minus8;
  uint8_t qpprime_y_zero_transform_bypass_flag, seq_scaling_matrix_present_flag;
  uint8_t seq_scaling_list_present_flag[8];
  uint8_t scaling4x4[6][16];  // raster order
  uint8_t scaling8x8[2][64];
  // Set per list, 4x4 lists first, when its first delta gives 0; the stored list is then only
  // filler.
  uint8_t use_default[8];
  uint8_t log2_max_frame_num_minus4, pic_order_cnt_type, log2_max_pic_order_cnt_lsb_minus4;
  uint8_t delta_pic_order_always_zero_flag, num_ref_frames_in_pic_order_cnt_cycle;
  uint8_t max_num_ref_frames, gaps_in_frame_num_value_allowed_flag;
  uint8_t frame_mbs_only_flag, mb_adaptive_frame_field_flag, direct_8x8_inference_flag;
  uint8_t frame_cropping_flag;
  // For streams that may contain fields, the height counts pairs of macroblock rows, so 33 stands
  // for 68 rows.
  uint16_t pic_width_in_mbs_minus1, pic_height_in_map_units_minus1;
  uint16_t frame_crop_left_offset, frame_crop_right_offset, frame_crop_top_offset,
      frame_crop_bottom_offset;
  int32_t offset_for_non_ref_pic, offset_for_top_to_bottom_field;
  uint8_t vui_parameters_present_flag;
  // Both stay 0 when the stream carries no timing information.
  uint32_t num_units_in_tick, time_scale;
};

// One parsed picture parameter set. It refers to its SPS by id, not by pointer, so replacing an
// SPS leaves no dangling link. Because of slice_group_id, a plain copy of the struct would share
// the array and risk a double free.
struct s264td_pps {
  s264td_pps *next, *prev;
  uint8_t pic_parameter_set_id, seq_parameter_set_id, entropy_coding_mode_flag;
  uint8_t bottom_field_pic_order_in_frame_present_flag, num_slice_groups_minus1;
  uint8_t slice_group_map_type, slice_group_change_direction_flag;
  uint16_t slice_group_change_rate_minus1, pic_size_in_map_units_minus1;
  // Sized for at most eight slice groups; the rectangles need one entry fewer, as the last group
  // has none.
  uint16_t run_length_minus1[8], top_left[7], bottom_right[7];
  uint16_t *slice_group_id;  // pic_size_in_map_units_minus1 + 1 entries (type 6)
  uint8_t num_ref_idx_l0_default_active_minus1, num_ref_idx_l1_default_active_minus1;
  uint8_t weighted_pred_flag, weighted_bipred_idc;
  int8_t pic_init_qp_minus26, pic_init_qs_minus26, chroma_qp_index_offset,
      second_chroma_qp_index_offset;
  uint8_t deblocking_filter_control_present_flag, constrained_intra_pred_flag;
  uint8_t redundant_pic_cnt_present_flag, transform_8x8_mode_flag;
  // Entries 0..5 are for 4x4 lists and 6..7 for 8x8; the last two stay 0 without the 8x8
  // transform.
  uint8_t pic_scaling_matrix_present_flag, pic_scaling_list_present_flag[8];
  uint8_t scaling4x4[6][16];
  uint8_t scaling8x8[2][64];
  uint8_t use_default[8];
};

// The peek functions return the id, or -1 if it is unreadable or out of range.
int s264td_sps_peek_paramset_id(const s264td_bs *bs);
int s264td_pps_peek_paramset_id(const s264td_bs *bs);
s264td_sps *s264td_sps_get(s264td_sps *list, int id);
s264td_pps *s264td_pps_get(s264td_pps *list, int id);
// The list owns what the alloc functions return; release it through the matching free function,
// which also repairs the links.
s264td_sps *s264td_sps_alloc(s264td_sps **list);
s264td_pps *s264td_pps_alloc(s264td_pps **list);
int s264td_sps_dec(s264td_bs *bs, s264td_sps *sps);
int s264td_pps_dec(s264td_bs *bs, s264td_pps *pps);
void s264td_sps_free(s264td_sps **list, s264td_sps *sps);
void s264td_pps_free(s264td_pps **list, s264td_pps *pps);
void s264td_sps_free_all(s264td_sps **list);
void s264td_pps_free_all(s264td_pps **list);
// scaling_list() of size 16 or 64 into a raster-order list.
int s264td_scaling_list_dec(s264td_bs *bs, uint8_t *list, int size, uint8_t *use_default);

// Parses a parameter-set NAL unit into the list (0, or -1 when it fails and
// the set under its id is gone).
int s264td_sps_nal(s264td_bs *bs, s264td_sps **list);
// Failure has the same effect here; if the id itself cannot be read, the list is left as it was.
int s264td_pps_nal(s264td_bs *bs, s264td_pps **list);

#endif
