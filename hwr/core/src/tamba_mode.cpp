// Attribute lists to recognition modes, options and language masks.
#include "hwr/adapter.h"
#include "hwr/klog.h"

namespace hwr {

namespace {

// Translates a list of language and type pairs into the bit masks the recognisers test.
// MSetRecogMode passes the list to ConvertTambaMode, which gathers bits over all entries and
// stores mode, option and language masks in _vrkRC; the mode also goes to _recomode for MRecognize
// to apply. Languages without a case of their own are looked up in the two tables by SetEuroLang.
// GetEngineType and RotatePoint stand apart and touch none of this state.
struct LangBit {
  int32_t id;
  uint32_t bit;
};

// Latin-script languages: ids 1..15 take bits 0..14, ids 16..30 bits 16..30.
constexpr LangBit MakeLatin(int32_t id) {
  return {id, id <= 15 ? 1u << (id - 1) : 1u << id};
}

// Id 31 sets bits 0 to 30, which covers the other languages of this table at once.
const LangBit _EuroLang1Tbl[] = {
    MakeLatin(1),     MakeLatin(2),  MakeLatin(3),  MakeLatin(4),  MakeLatin(5),  MakeLatin(6),
    MakeLatin(7),     MakeLatin(8),  MakeLatin(9),  MakeLatin(10), MakeLatin(11), MakeLatin(12),
    MakeLatin(13),    MakeLatin(14), MakeLatin(15), MakeLatin(16), MakeLatin(17), MakeLatin(18),
    MakeLatin(19),    MakeLatin(20), MakeLatin(21), MakeLatin(22), MakeLatin(23), MakeLatin(24),
    MakeLatin(25),    MakeLatin(26), MakeLatin(27), MakeLatin(28), MakeLatin(29), MakeLatin(30),
    {31, 0x7FFFFFFF},
};

// Id 34 gives 1 << 2, or 0x4, the euroLang bit that keeps vrkRecognizeSentence off the Hangul-line
// route.
constexpr LangBit MakeOther(int32_t id) {
  return {id, 1u << (id - 32)};
}

const LangBit _EuroLang2Tbl[] = {
    MakeOther(32), MakeOther(33), MakeOther(34), MakeOther(35), MakeOther(36),    MakeOther(37),
    MakeOther(38), MakeOther(39), MakeOther(40), MakeOther(41), MakeOther(42),    MakeOther(43),
    MakeOther(44), MakeOther(45), MakeOther(46), MakeOther(47), MakeOther(48),    MakeOther(49),
    MakeOther(50), MakeOther(51), MakeOther(52), MakeOther(53), {54, 0x7FFFFFFF},
};

uint32_t CaseBits(uint32_t type) {
  uint32_t m = 0;
  if (type & 0x4) m |= RM_UPPER;
  if (type & 0x8) m |= RM_LOWER;
  return m;
}

// One type bit may set several mode bits. Type 0x130 gives 0x20, 0x400000 and 0x800000, together
// 0xC00020; the last two turn on word and line separation in RecognizeByWord.
uint32_t HangulBits(uint32_t type) {
  static const struct {
    uint32_t type, mode;
  } kMap[] = {{0x100, 0x20},        {0x200, 0x10},      {0x80000, 0x20000010}, {0x400, 0x1},
              {0x1000, 0x10000000}, {0x800, 0x1000000}, {0x10, 0x400000},      {0x20, 0x800000}};
  uint32_t m = 0;
  for (const auto &e : kMap) {
    if (type & e.type) m |= e.mode;
  }
  return m;
}

}  // namespace

// Bits are added to the masks, so several languages can be active together. An id in neither table
// changes nothing.
void SetEuroLang(int32_t lang) {
  for (const LangBit &e : _EuroLang1Tbl) {
    if (e.id == lang) _vrkRC.latinLang |= e.bit;
  }
  for (const LangBit &e : _EuroLang2Tbl) {
    if (e.id == lang) _vrkRC.euroLang |= e.bit;
  }
}

int ConvertTambaMode(const KHWR_MODE *pMode, uint32_t *mode, int n) {
  uint32_t m = 0;
  uint32_t option = 0;
  // The masks are cleared first because SetEuroLang only adds bits, and languages of an earlier
  // call would otherwise remain.
  _vrkRC.latinLang = 0;
  _vrkRC.euroLang = 0;
  for (int i = 0; i < n; i++) {
    const uint32_t type = pMode[i].type;
    m |= RM_UNICODE;
    switch (pMode[i].lang) {
      case 0:
        m |= CaseBits(type);
        break;
      case 101:
        m |= HangulBits(type);
        break;
      case 112:
      case 117:
        m |= 0x80000;
        break;
      case 113:
      case 116:
        m |= 0x200000;
        break;
      case 115:
        m |= 0x40000;
        break;
      case 118:
        m |= 0x4000;
        break;
      case 119:
        m |= 0x8200;
        break;
      case 122:
        // This option bit makes vrkRecognizeSentence prefer the block recogniser, and
        // WORD_GetNextBlockSegment measure gaps from right to left.
        option |= 0x4;
        break;
      case 127:
        m |= 0x400;
        break;
      case 129:
        m |= 0x20000;
        break;
      case 130:
        m |= 0x100;
        break;
      case 131:
        if (type & 0x40000) {
          option |= 0x2;
        } else {
          m |= 0x2000000;
        }
        break;
      case 132:
        m |= 0x200;
        break;
      case 133:
        m |= 0x800;
        break;
      case 134:
        option |= 0x1;
        break;
      case 136:
        // Equals the bits of languages 118, 132 and 130 combined.
        m |= 0x4300;
        break;
      case 137:
        m |= 0x100000;
        break;
      case 138:
        m |= 0x10000;
        break;
      default:
        m |= CaseBits(type);
        SetEuroLang(pMode[i].lang);
        break;
    }
  }
  *mode = m;
  _vrkRC.recMode = m;
  _vrkRC.option = option;
  return 0;
}

// A null or empty list is refused before anything is written, so the earlier mode stays in force.
int MSetRecogMode(const KHWR_MODE *pMode, int nMode) {
  if (pMode == nullptr) {
    return KLogCode("khwr_tamba", __LINE__, "MSetRecogMode", KLOG_E, KHWR_ADAPTER_ERR(2));
  }
  if (nMode == 0) {
    return KLogCode("khwr_tamba", __LINE__, "MSetRecogMode", KLOG_E, KHWR_ADAPTER_ERR(6));
  }
  ConvertTambaMode(pMode, &_recomode, nMode);
  return 0;
}

int GetEngineType(const int *ptype, const KHWR_MODE *pMode, int n) {
  if (n <= 0) return 1;
  if (pMode == nullptr) return KLogCode("extramodule", __LINE__, "GetEngineType", KLOG_E, 3);
  const int type = ptype != nullptr ? *ptype : 0;
  int bits = 0;
  bool has126 = false, has127 = false, has130 = false;
  for (int i = 0; i < n; i++) {
    const int32_t lang = pMode[i].lang;
    if (lang == 120 || lang == 121 || lang == 126) bits |= 2;
    if (lang == 127) bits |= 1;
    if (lang == 122) bits |= type == 0 ? 2 : (type == 1 ? 1 : 0);
    if (type == 1 && (pMode[i].type & 0x80)) bits |= 4;
    has126 |= lang == 126;
    has127 |= lang == 127;
    has130 |= lang == 130;
  }
  if (has126 && has130 && (bits & 1)) bits = (bits & ~1) | 2;
  // With 127 and 120 in the list bits is 3, and the flip leaves 2; with 127 alone it stays 1.
  if (has127 && bits != 1) bits ^= 1;
  return bits == 0 ? 1 : bits;
}

// Turns a point by quarter turns within a w by h area and shifts it back to non-negative
// coordinates. For w 100 and h 50, point (10, 20) goes to (30, 10), (90, 30) and (20, 90) for 1, 2
// and 3 turns. Returns 1 only when the point was turned.
int RotatePoint(int turns, int w, int h, int *x, int *y) {
  static const int kCos[4] = {1, 0, -1, 0};
  static const int kSin[4] = {0, 1, 0, -1};
  if (turns < 0 || turns > 3 || x == nullptr || y == nullptr) return 0;
  const int c = kCos[turns], s = kSin[turns];
  const int nx = c * *x - s * *y;
  const int ny = s * *x + c * *y;
  *x = nx;
  *y = ny;
  if (turns == 1) *x += h;
  if (turns == 2) {
    *x += w;
    *y += h;
  }
  if (turns == 3) *y += w;
  return turns == 0 ? 0 : 1;
}

}  // namespace hwr
