// FLV test builders: tags, AMF0 values and codec headers as bytes.
#include "flv_build.h"

#include <string.h>

namespace {
// MSB-first bit writer with Exp-Golomb codes.
struct bit_writer {
  bytes out;
  // The value 8 marks the last byte as full, so the first bit written opens a byte. The unused low
  // bits of the last byte stay 0, so out needs no flush.
  int used = 8;
  // Takes n from 0 to 32; with n = 0 nothing is written, which ue relies on for the value 0.
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) {
        out.push_back(0);
        used = 0;
      }
      out.back() |= static_cast<uint8_t>(((v >> i) & 1) << (7 - used));
      ++used;
    }
  }
  // The code is n zeros, then the n + 1 bits of v + 1. For v = 8, x is 9 (binary 1001) and n is 3,
  // giving 0001001; v = 0 gives the single bit 1.
  void ue(uint32_t v) {
    uint32_t x = v + 1;
    int n = 0;
    while ((x >> n) > 1) ++n;
    put(0, n);
    put(x, n + 1);
  }
};
}  // namespace

// Big-endian, the low n bytes of v, with higher bits dropped. n is at most 8, or the shift would
// reach 64.
bytes flv_be(uint64_t v, int n) {
  bytes b;
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

bytes flv_header(uint8_t flags, uint8_t version) {
  return cat({{'F', 'L', 'V', version, flags}, flv_be(9, 4), flv_be(0, 4)});
}

bytes flv_tag(uint8_t type, uint32_t ms, const bytes &body, int64_t prev_size) {
  // PreviousTagSize counts the 11 header bytes and the body but not itself, so a 5-byte body gives
  // 16. A caller's value goes in unchecked, which lets tests build a wrong one.
  uint64_t prev = prev_size < 0 ? body.size() + 11 : static_cast<uint64_t>(prev_size);
  // The low 24 bits of the time come first and the top 8 follow: 0x01000000 is written as 00 00 00
  // 01. Header and trailing size add 15 bytes to the body.
  return cat({{type},
              flv_be(body.size(), 3),
              flv_be(ms & 0xFFFFFF, 3),
              {uint8_t(ms >> 24)},
              {0, 0, 0},
              body,
              flv_be(prev, 4)});
}

bytes flv_file(uint8_t flags, const std::vector<flv_tag_spec> &tags) {
  bytes f = flv_header(flags);
  for (const auto &t : tags) {
    bytes tag = flv_tag(t.type, t.ms, t.body);
    f.insert(f.end(), tag.begin(), tag.end());
  }
  return f;
}

// Tags start at 13, after the header and PreviousTagSize0. Bodies of 4 and 5 bytes put tag 2 at 13
// + 19 + 20 = 52. With k equal to the tag count the result is the file's size.
int64_t flv_tag_pos(const std::vector<flv_tag_spec> &tags, size_t k) {
  int64_t at = 13;
  for (size_t i = 0; i < k; ++i) at += static_cast<int64_t>(tags[i].body.size()) + 15;
  return at;
}

bytes amf_name(const std::string &name) {
  return cat({flv_be(name.size(), 2), bytes(name.begin(), name.end())});
}

bytes amf_num(double v) {
  uint64_t u;
  memcpy(&u, &v, sizeof u);
  return cat({{0}, flv_be(u, 8)});
}

bytes amf_bool(bool v) {
  return {1, static_cast<uint8_t>(v ? 1 : 0)};
}

bytes amf_str(const std::string &s) {
  return cat({{2}, amf_name(s)});
}

bytes amf_prop(const std::string &name, const bytes &value) {
  return cat({amf_name(name), value});
}

// The count is written as given, not derived from props, so the two can disagree.
bytes amf_ecma(uint32_t count, const bytes &props) {
  return cat({{8}, flv_be(count, 4), props, {0, 0, 9}});
}

bytes amf_object(const bytes &props) {
  return cat({{3}, props, {0, 0, 9}});
}

bytes amf_num_array(const std::vector<double> &v) {
  bytes b = cat({{10}, flv_be(v.size(), 4)});
  for (double d : v) {
    bytes n = amf_num(d);
    b.insert(b.end(), n.begin(), n.end());
  }
  return b;
}

bytes flv_meta(const bytes &value) {
  return cat({amf_str("onMetaData"), value});
}

bytes flv_sorenson(bool key, int width, int height, const bytes &rest) {
  bit_writer w;
  w.put(1, 17);  // start code
  w.put(0, 5);   // version
  w.put(0, 8);   // temporal reference
  static const int kCodes[][3] = {
      {352, 288, 2}, {176, 144, 3}, {128, 96, 4}, {320, 240, 5}, {160, 120, 6}};
  // Sizes in the table are sent as a code alone, and this default is then overwritten. Otherwise
  // 64 x 48 takes code 0 with 8-bit fields and 400 x 300 takes code 1 with 16-bit fields.
  int code = width < 256 && height < 256 ? 0 : 1;
  for (const auto &c : kCodes) {
    if (c[0] == width && c[1] == height) code = c[2];
  }
  w.put(static_cast<uint32_t>(code), 3);
  if (code == 0) {
    w.put(static_cast<uint32_t>(width), 8);
    w.put(static_cast<uint32_t>(height), 8);
  } else if (code == 1) {
    w.put(static_cast<uint32_t>(width), 16);
    w.put(static_cast<uint32_t>(height), 16);
  }
  w.put(key ? 0 : 1, 2);  // picture type
  w.put(1, 1);            // deblocking
  w.put(4, 5);            // quantiser
  w.put(0, 1);            // no extra information
  return cat({{static_cast<uint8_t>(key ? 0x12 : 0x22)}, w.out, rest});
}

// rows and cols count 16-pixel macroblocks and are written for intra frames alone. hadj and vadj
// share one byte, 4 bits each, and are what the reader takes off the size: 20 columns with hadj 4
// give 316.
bytes flv_vp6(bool alpha, bool intra, int rows, int cols, int hadj, int vadj) {
  bytes b = {static_cast<uint8_t>((intra ? 0x10 : 0x20) | (alpha ? 5 : 4)),
             static_cast<uint8_t>(hadj << 4 | vadj)};
  if (alpha) b = cat({b, {0, 0, 0x20}});
  bit_writer w;
  w.put(intra ? 0 : 1, 1);  // frame mode
  w.put(10, 6);             // quantiser
  w.put(0, 1);              // marker
  if (intra) {
    w.put(6, 5);  // version
    w.put(3, 2);  // version2
    w.put(0, 1);  // interlace
    w.put(static_cast<uint32_t>(rows), 8);
    w.put(static_cast<uint32_t>(cols), 8);
    w.put(static_cast<uint32_t>(rows), 8);
    w.put(static_cast<uint32_t>(cols), 8);
  }
  return cat({b, w.out, bytes(16, 0xA5)});
}

bytes flv_screen(int version, int width, int height) {
  bytes b = {static_cast<uint8_t>(0x10 | (version == 2 ? 6 : 3))};
  if (version == 2) b.push_back(0);
  // Each size shares 16 bits with a 4-bit field, so it must stay below 4096.
  bit_writer w;
  w.put(3, 4);
  w.put(static_cast<uint32_t>(width), 12);
  w.put(3, 4);
  w.put(static_cast<uint32_t>(height), 12);
  return cat({b, w.out, bytes(8, 0)});
}

bytes flv_sps(int profile, int mbs_w, int mbs_h) {
  bit_writer w;
  w.put(static_cast<uint32_t>(profile), 8);
  w.put(0, 8);   // constraint flags
  w.put(30, 8);  // level
  w.ue(0);       // seq_parameter_set_id
  if (profile == 100) {
    w.ue(1);  // chroma_format_idc
    w.ue(0);  // bit depths
    w.ue(0);
    w.put(0, 1);
    w.put(1, 1);  // seq_scaling_matrix_present_flag
    w.put(1, 1);  // list 0 present: a delta of -4, then deltas of 0
    // Signed Exp-Golomb maps a negative value -k to the code 2k, so the delta of -4 is written as
    // ue(8).
    for (int j = 0; j < 16; ++j) w.ue(j == 0 ? 8 : 0);
    for (int k = 1; k < 8; ++k) w.put(0, 1);
  }
  w.ue(0);  // log2_max_frame_num_minus4
  w.ue(0);  // pic_order_cnt_type
  w.ue(0);  // log2_max_pic_order_cnt_lsb_minus4
  w.ue(1);  // max_num_ref_frames
  w.put(0, 1);
  w.ue(static_cast<uint32_t>(mbs_w - 1));
  w.ue(static_cast<uint32_t>(mbs_h - 1));
  // With this flag at 1 a map unit is one macroblock row, so the height is mbs_h * 16; at 0 it
  // would be twice that.
  w.put(1, 1);  // frame_mbs_only_flag
  w.put(1, 1);  // direct_8x8_inference_flag
  w.put(0, 1);  // frame_cropping_flag
  w.put(0, 1);  // vui_parameters_present_flag
  w.put(1, 1);  // rbsp stop bit
  return cat({{0x67}, w.out});
}

// Profile, constraint flags and level are copied from the SPS after its NAL header byte, so sps
// needs at least 4 bytes. A length_size of 4 is stored as 3 in the low two bits of 0xFF.
bytes flv_avc_config(const bytes &sps, const bytes &pps, int length_size) {
  return cat({{1, sps[1], sps[2], sps[3], static_cast<uint8_t>(0xFC | (length_size - 1)), 0xE1},
              flv_be(sps.size(), 2),
              sps,
              {1},
              flv_be(pps.size(), 2),
              pps});
}

bytes flv_avc(bool key, int packet_type, const bytes &payload) {
  return cat({{static_cast<uint8_t>(key ? 0x17 : 0x27), static_cast<uint8_t>(packet_type), 0, 0, 0},
              payload});
}

bytes flv_nals(const std::vector<bytes> &units) {
  bytes b;
  for (const auto &u : units) {
    bytes n = cat({flv_be(u.size(), 4), u});
    b.insert(b.end(), n.begin(), n.end());
  }
  return b;
}
