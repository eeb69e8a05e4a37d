// Builds small FLV files in memory for the cases no tool writes: tags with
// any size, time or PreviousTagSize, AMF0 script data of any shape, and the
// Sorenson, VP6, screen-video and AVC headers the stream-header pass reads.
#ifndef SREADERS_TESTS_FLV_BUILD_H
#define SREADERS_TESTS_FLV_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

#include "byte_build.h"

bytes flv_be(uint64_t v, int n);
// "FLV", version, type flags, DataOffset 9, PreviousTagSize0.
bytes flv_header(uint8_t flags, uint8_t version = 1);
// One tag with its PreviousTagSize (the right one unless given).
bytes flv_tag(uint8_t type, uint32_t ms, const bytes &body, int64_t prev_size = -1);

struct flv_tag_spec {
  uint8_t type;
  uint32_t ms;
  bytes body;
};
bytes flv_file(uint8_t flags, const std::vector<flv_tag_spec> &tags);
// File offset of tag k in flv_file's layout.
int64_t flv_tag_pos(const std::vector<flv_tag_spec> &tags, size_t k);

// AMF0 values.
bytes amf_name(const std::string &name);
bytes amf_num(double v);
bytes amf_bool(bool v);
bytes amf_str(const std::string &s);
bytes amf_prop(const std::string &name, const bytes &value);
bytes amf_ecma(uint32_t count, const bytes &props);  // marker 8, count, props, 00 00 09
bytes amf_object(const bytes &props);                // marker 3, props, 00 00 09
bytes amf_num_array(const std::vector<double> &v);   // marker 10, count, numbers
// A script-data body: "onMetaData" then the value.
bytes flv_meta(const bytes &value);

// Video bodies (FrameType, CodecID, then the codec's header).
bytes flv_sorenson(bool key, int width, int height, const bytes &rest = bytes(8, 0x55));
bytes flv_vp6(bool alpha, bool intra, int rows, int cols, int hadj, int vadj);
bytes flv_screen(int version, int width, int height);
// An SPS (profile 66 or 100) of the given macroblock counts, its NAL header
// byte first.
bytes flv_sps(int profile, int mbs_w, int mbs_h);
bytes flv_avc_config(const bytes &sps, const bytes &pps, int length_size = 4);
bytes flv_avc(bool key, int packet_type, const bytes &payload);
// NAL units with 4-byte lengths.
bytes flv_nals(const std::vector<bytes> &units);

#endif
