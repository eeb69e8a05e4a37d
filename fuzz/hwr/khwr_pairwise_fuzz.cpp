// Fuzzes the pairwise deciders: feature records, resampled engine data,
// compact ink, candidate lists and marks taken from the input, through the
// alphanumeric stage with every class group in place, the Latin branch
// before it, the Greek or the Cyrillic stage (the input's last byte
// chooses).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "hwr/alnum_deciders.h"
#include "hwr/cyrillic_deciders.h"
#include "hwr/deciders.h"
#include "hwr/features.h"
#include "hwr/greek_deciders.h"
#include "hwr/latin_deciders.h"

namespace {

// Cursor over the fuzz input, which it does not own. Reads past the end give zeros, so even an
// empty input fills every structure below.
struct Reader {
  const uint8_t *p;
  size_t n;
  uint8_t U8() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
};

// Top codes the dispatch tables switch on, and a few beside them.
const char kCodes[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()<[!";
const uint16_t kAccented[] = {0xE0,  0xE8,  0xE9,  0xEC,  0xED,  0xEE,  0xEF,  0xF1,  0xF6,
                              0x107, 0x12B, 0xC7,  0xE7,  0xFC,  0xDE,  0xFE,  0xE6,  0x105,
                              0x12E, 0x12F, 0x139, 0x13A, 0x13C, 0x13D, 0x13E, 0x141, 0x142,
                              0x146, 0x156, 0x162, 0x163, 0x173, 0x151, 0xD6,  0x11B, 0x17C};
const uint16_t kGreek[] = {0x386, 0x389, 0x394, 0x396, 0x397, 0x399, 0x39A, 0x39B, 0x39C, 0x39F,
                           0x3A0, 0x3A3, 0x3A5, 0x3A6, 0x3AC, 0x3AD, 0x3AE, 0x3AF, 0x3B1, 0x3B4,
                           0x3B5, 0x3B6, 0x3B7, 0x3B8, 0x3B9, 0x3BA, 0x3BD, 0x3BE, 0x3BF, 0x3C0,
                           0x3C3, 0x3C4, 0x3C5, 0x3C9, 0x3CC, 0x3CD, 0x3CE};

const uint16_t kCyrillic[] = {0x401, 0x402, 0x403, 0x404, 0x406, 0x409, 0x40A, 0x410, 0x413, 0x415,
                              0x416, 0x417, 0x418, 0x41A, 0x41B, 0x41C, 0x41D, 0x41F, 0x420, 0x421,
                              0x422, 0x423, 0x425, 0x426, 0x427, 0x428, 0x429, 0x42B, 0x42C, 0x430,
                              0x434, 0x435, 0x436, 0x438, 0x43A, 0x43F, 0x442, 0x443, 0x446, 0x447,
                              0x448, 0x44B, 0x455, 0x49A, 0x4A2, 0x4AE, 0x4D8, 0x433, 0x441, 0x445};

// Input whose last byte is 0xF0 or more runs the Cyrillic stage.
bool g_cyrillic = false;

// Turns one byte into a character code. In a Cyrillic run bytes from 0x80 up pick from kCyrillic;
// otherwise 0xC0 and up pick Greek and 0x80 to 0xBF accented letters. Byte 0xC0 (192) gives 192 %
// 37 = 7, code 0x39B, or in a Cyrillic run 192 % 50 = 42, code 0x455.
uint16_t Code(Reader &r) {
  const uint8_t c = r.U8();
  if (g_cyrillic && (c & 0x80)) return kCyrillic[c % (sizeof kCyrillic / sizeof kCyrillic[0])];
  if ((c & 0xC0) == 0xC0) return kGreek[c % (sizeof kGreek / sizeof kGreek[0])];
  if (c & 0x80) return kAccented[c % (sizeof kAccented / sizeof kAccented[0])];
  // The minus one leaves out the string's terminating zero: 67 codes, so byte 65 gives '[' and
  // byte 67 wraps round to '0'.
  return static_cast<uint8_t>(kCodes[c % (sizeof kCodes - 1)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace hwr;
  Reader r{data, size};
  // Has to be set before the first Code call. The byte is only peeked at, so the reader may still
  // hand it out as data.
  g_cyrillic = size > 0 && data[size - 1] >= 0xF0;
  static INKC ink;
  static STROKEFET fet[kMaxFetStrokes];
  VRKRC ctx{};
  ctx.nCand = 10;
  ctx.recMode = r.U32();
  ctx.latinLang = r.U32();
  ctx.euroLang = r.U32();
  _bUnistroke = static_cast<int16_t>(r.U8() & 1);

  const int strokes = 1 + r.U8() % kMaxFetStrokes;
  _cvtData.nStroke = static_cast<uint8_t>(strokes);
  _pcvtData = &_cvtData;
  // Fills every slot, not just the strokes in use, so no mask or count from an earlier input stays
  // behind.
  for (int s = 0; s < kMaxFetStrokes; s++) {
    STROKEFET &f = fet[s];
    f.mask = r.U16();
    f.pointBytes = static_cast<uint16_t>(r.U8() % 25);
    // Braced initialisers are evaluated left to right, so the input order of the two bytes is
    // fixed.
    for (KPOINTB &p : f.points) p = KPOINTB{r.U8(), r.U8()};
    ENGSTROKE &e = _cvtData.stroke[s];
    // From 0 to 29 points, so empty strokes occur too.
    e.nPoint = static_cast<int16_t>(r.U8() % 30);
    for (int i = 0; i < e.nPoint; i++) {
      e.points[i] = KPOINT{static_cast<int16_t>(r.U8()), static_cast<int16_t>(r.U8())};
    }
  }
  // Adding one keeps each value between 1 and 256, never zero. The three are drawn separately and
  // need not agree.
  _cvtData.box.width = static_cast<int16_t>(1 + r.U8());
  _cvtData.box.height = static_cast<int16_t>(1 + r.U8());
  _cvtData.box.size = static_cast<int16_t>(1 + r.U8());

  // A compact ink of the same strokes, each a short run of points.
  memset(&ink, 0, sizeof ink);
  int n = 0;
  ink.nStroke = static_cast<int16_t>(strokes);
  for (int s = 0; s < strokes; s++) {
    // A stroke runs from its start up to the next stroke's start: counts of 3 and 5 give starts 0
    // and 3, and a closing entry of 8. Once kMaxInkCPoints is reached, the remaining strokes are
    // empty and share one start.
    ink.strokeStart[s] = static_cast<int16_t>(n);
    const int count = 1 + r.U8() % 40;
    for (int i = 0; i < count && n < kMaxInkCPoints; i++) {
      ink.points[n++] =
          KPOINT{static_cast<int16_t>(r.U16() % 400), static_cast<int16_t>(r.U16() % 400)};
    }
  }
  // The closing entry ends the last stroke, so strokeStart needs one element more than there are
  // strokes.
  ink.strokeStart[strokes] = static_cast<int16_t>(n);
  ink.nPoint = static_cast<int16_t>(n);
  _pOrgInkData = &ink;

  // The three arrays run in parallel, one candidate per index. Distances are taken as they come,
  // so the list is not sorted by them.
  for (int i = 0; i < kMaxCands; i++) {
    _ucMinModels[i] = Code(r);
    _unMinDist[i] = r.U16();
    _cModelInfo[i] = r.U16();
  }
  const AlnumGroups all = {PairRec4GeneralEngLowUpper, PairRec4GeneralNum,  PairRec4GeneralEngUpper,
                           PairRec4GeneralEngLower,    PairRec4GeneralSpec, PairRec4GeneralNumSym};
  g_alnumGroups = all;
  // The Cyrillic flag wins over the remainder: 0xEF (239) gives 239 % 3 = 2, the Greek stage,
  // while 0xF0 gives 3. Empty input takes the default.
  switch (g_cyrillic ? 3 : (size > 0 ? data[size - 1] % 3 : 0)) {
    case 1:
      Eng_Latin1_EX_PairWiseRecognition(&ink, fet, &ctx);
      AlnumPairWiseRecognition(&ctx, &ink, fet);
      break;
    case 2:
      GreekPairWiseRecognition(&ink, fet);
      break;
    case 3:
      CyrillicPairWiseRecognition(&ctx, &ink, fet);
      break;
    default:
      AlnumPairWiseRecognition(&ctx, &ink, fet);
      break;
  }
  // Puts back the globals changed above, so the group table and the ink pointer do not carry over
  // into the next call.
  g_alnumGroups = kAlnumGroups;
  _pOrgInkData = nullptr;
  return 0;
}
