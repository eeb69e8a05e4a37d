// Codec tags to media-type codes.
#include <cstddef>

#include "qorvcmn/scmn_mt.h"

namespace {

// One table entry. The tag is either a small format number or a four-character code; both fit in
// 32 bits, so one comparison handles either kind.
struct TagCode {
  uint32_t tag;
  int code;
};

// Several tags may lead to the same code, as 0xFF and two character codes do for AAC. The order
// matters only if a tag is entered twice.
constexpr TagCode kAudio[] = {
    {1, MT_AUD_PCM},
    {6, MT_AUD_ALAW},
    {7, MT_AUD_ULAW},
    {0x50, MT_AUD_MP2},
    {0x55, MT_AUD_MP3},
    {0xFF, MT_AUD_AAC},
    {SCMN_FCC('a', 'a', 'c', ' '), MT_AUD_AAC},
    {SCMN_FCC('m', 'p', '4', 'a'), MT_AUD_AAC},
    {0x2000, MT_AUD_AC3},
    {0x2001, MT_AUD_DTS},
    {SCMN_FCC('s', 'a', 'm', 'r'), MT_AUD_AMRNB},
    {SCMN_FCC('s', 'a', 'w', 'b'), MT_AUD_AMRWB},
    {SCMN_FCC('s', 'q', 'c', 'p'), MT_AUD_QCELP},
    {SCMN_FCC('d', 'q', 'c', 'p'), MT_AUD_QCELP},
    {0x160, MT_AUD_WMA},
    {0x161, MT_AUD_WMA},
    {0x162, MT_AUD_WMAPRO},
    {0x163, MT_AUD_WMALSL},
    {SCMN_FCC('e', 'v', 'r', 'c'), MT_AUD_EVRC},
};

// Tags are compared exactly, including case, so each accepted spelling needs its own entry. XVID
// and xvid are found, Xvid is not.
constexpr TagCode kVideo[] = {
    {SCMN_FCC('D', 'X', '5', '0'), MT_VID_MPEG4}, {SCMN_FCC('d', 'x', '5', '0'), MT_VID_MPEG4},
    {SCMN_FCC('M', '4', 'S', '2'), MT_VID_MPEG4}, {SCMN_FCC('m', '4', 's', '2'), MT_VID_MPEG4},
    {SCMN_FCC('F', 'M', 'P', '4'), MT_VID_MPEG4}, {SCMN_FCC('D', 'I', 'V', '4'), MT_VID_MPEG4},
    {SCMN_FCC('d', 'i', 'v', '4'), MT_VID_MPEG4}, {SCMN_FCC('X', 'V', 'I', 'D'), MT_VID_MPEG4},
    {SCMN_FCC('x', 'v', 'i', 'd'), MT_VID_MPEG4}, {SCMN_FCC('D', 'I', 'V', 'X'), MT_VID_MPEG4},
    {SCMN_FCC('d', 'i', 'v', 'x'), MT_VID_MPEG4}, {SCMN_FCC('M', 'P', '4', 'V'), MT_VID_MPEG4},
    {SCMN_FCC('m', 'p', '4', 'v'), MT_VID_MPEG4}, {SCMN_FCC('H', '2', '6', '3'), MT_VID_H263},
    {SCMN_FCC('h', '2', '6', '3'), MT_VID_H263},  {SCMN_FCC('d', '2', '6', '3'), MT_VID_H263},
    {SCMN_FCC('s', '2', '6', '3'), MT_VID_H263},  {SCMN_FCC('A', 'V', 'C', '1'), MT_VID_H264},
    {SCMN_FCC('a', 'v', 'c', '1'), MT_VID_H264},  {SCMN_FCC('H', '2', '6', '4'), MT_VID_H264},
    {SCMN_FCC('h', '2', '6', '4'), MT_VID_H264},  {SCMN_FCC('x', '2', '6', '4'), MT_VID_H264},
    {SCMN_FCC('a', 'v', 'c', 'C'), MT_VID_H264},  {SCMN_FCC('W', 'M', 'V', '1'), MT_VID_WMV7},
    {SCMN_FCC('w', 'm', 'v', '1'), MT_VID_WMV7},  {SCMN_FCC('W', 'M', 'V', '2'), MT_VID_WMV8},
    {SCMN_FCC('w', 'm', 'v', '2'), MT_VID_WMV8},  {SCMN_FCC('W', 'M', 'V', '3'), MT_VID_VC1},
    {SCMN_FCC('w', 'm', 'v', '3'), MT_VID_VC1},   {SCMN_FCC('D', 'I', 'V', '3'), MT_VID_DIV3},
    {SCMN_FCC('d', 'i', 'v', '3'), MT_VID_DIV3},
};

// The table size is deduced from the array, so entries can be added without keeping a count. The
// first match wins, and the caller chooses the value for a miss.
template <std::size_t N>
int lookup(const TagCode (&table)[N], uint32_t tag, int unknown) {
  for (const TagCode &e : table)
    if (e.tag == tag) return e.code;
  return unknown;
}

}  // namespace

extern "C" {

int scmn_fcc2mt_aud(uint32_t tag) {
  return lookup(kAudio, tag, MT_AUD_UNKNOWN);
}

int scmn_fcc2mt_vid(uint32_t fourcc) {
  return lookup(kVideo, fourcc, MT_VID_UNKNOWN);
}

// Audio is tried first, so a tag present in both tables would count as audio. For example 0x55
// ends at MP3 at once, while avc1 misses there and is found as H.264.
int scmn_fcc2mt(uint32_t tag) {
  int code = scmn_fcc2mt_aud(tag);
  if (code != MT_AUD_UNKNOWN) return code;
  code = scmn_fcc2mt_vid(tag);
  // A tag in neither table gives 0 here, whatever values the two unknown codes have.
  return code != MT_VID_UNKNOWN ? code : 0;
}

}  // extern "C"
