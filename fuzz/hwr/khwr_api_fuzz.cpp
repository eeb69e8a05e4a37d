// Fuzzes the KHWR* interface: attribute lists, user sets, ink points and
// stroke ends, ink buffers and recognition, with the engine's finished steps
// (one character, or the sentence routes) recognising against a small
// template set.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "hwr/adapter.h"
#include "hwr/features.h"
#include "hwr/klog.h"
#include "hwr/model_set.h"
#include "hwr_testing/feature_recognizer.h"
#include "hwr_testing/model_fixture.h"
#include "khwr.h"

namespace {

struct Reader {
  const uint8_t *p;
  size_t n;
  bool Empty() const { return n == 0; }
  uint8_t U8() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
};

// Attribute lists of the Hangul recognisers, run by the engine's own
// one-character recogniser or sentence routes: syllables (KS X 1001, all),
// lone jamo, and each mixed with the Latin letters or digits.
struct ModeList {
  int n;
  KHWR_MODE modes[2];
};
const ModeList kHangulLists[] = {
    {1, {{101, 0x100}}},
    {1, {{101, 0x200}}},
    {1, {{101, 0x400 | 0x1000}}},
    {1, {{101, 0x400}}},
    {1, {{101, 0x1000}}},
    {2, {{101, 0x100}, {0, 0xC}}},
    {2, {{101, 0x1400}, {0, 0xC}}},
    {2, {{101, 0x300}, {130, 0}}},
    {2, {{101, 0x1700}, {0, 0x4}}},
    // Lines in sentence mode: Hangul words, with lone jamo, and words that
    // may be Hangul or Latin.
    {1, {{101, 0x110}}},
    {1, {{101, 0x1530}}},
    {2, {{101, 0x130}, {0, 0xC}}},
    {2, {{101, 0x1410}, {0, 0xC}}},
};

// Attribute ids worth reaching: languages, Hangul and the class ids.
const int32_t kLangs[] = {0,   1,   15,  16,  22,  31,  32,  34,  54,  55,  101,
                          112, 113, 115, 116, 117, 118, 119, 120, 122, 126, 127,
                          129, 130, 131, 132, 133, 134, 136, 137, 138, -1};

int Sentence(hwr::VRKRC *ctx, hwr::VRKINK *ink, hwr::RCRESULT *results, int maxPositions) {
  if (maxPositions < 1) return 0;
  return hwr_testing::FeatureRecognizer(ctx, ink, &results[0]) ? 1 : 0;
}

void Sink(const char *line) {
  volatile size_t n = strlen(line);
  (void)n;
}

const FixtureSet &Templates() {
  static const FixtureSet set(false, [] {
    std::vector<FixtureModel> models;
    for (int s = 1; s <= 6; s++) {
      for (int k = 0; k < 3; k++) {
        // The third template of each code carries the shape-penalty mark.
        FixtureModel m{static_cast<uint16_t>("aO1#vl"[(s + k) % 6]),
                       static_cast<uint16_t>(k == 0   ? 0
                                             : k == 1 ? 0x80
                                                      : 0xC0),
                       {}};
        for (int t = 0; t < s; t++) {
          std::vector<uint8_t> pts;
          for (int i = 0; i < 12; i++) {
            pts.push_back(static_cast<uint8_t>((i * 9 + t * 13 + k * 7) % 101));
            pts.push_back(static_cast<uint8_t>((i * 17 + t * 5 + k * 11) % 101));
          }
          m.strokes.push_back(FixtureStroke{0xFFFF, pts});
        }
        models.push_back(m);
      }
    }
    return models;
  }());
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static hwr::ModelSetTable table = [] {
    hwr::ModelSetTable t = hwr::g_builtinModelSets;
    t.sets[hwr::MS_ALNUM] = Templates().set();
    return t;
  }();
  hwr::vrkSetModelSets(&table);
  Reader r{data, size};
  // Bit 1 of the first byte runs the engine's own sentence routes (lines,
  // words, run-on letters) on the small template set; bit 2 the engine's
  // one-character recogniser with a Hangul, lone-jamo or mixed list.
  const uint8_t head = r.U8();
  int type = head & 1;
  const bool hangul = (head & 4) != 0;
  hwr::g_recognizers =
      hwr::Recognizers{hangul ? hwr::vrkRecognizeOneChar : hwr_testing::FeatureRecognizer,
                       (head & 2) ? hwr::vrkRecognizeSentence : Sentence};
  int cands = static_cast<int8_t>(r.U8());
  KHWR_MODE modes[4];
  int nModes = r.U8() % 5;
  for (int i = 0; i < nModes; i++) {
    modes[i].lang = kLangs[r.U8() % (sizeof kLangs / sizeof kLangs[0])];
    modes[i].type = r.U32();
  }
  if (hangul) {
    const ModeList &l = kHangulLists[r.U8() % (sizeof kHangulLists / sizeof kHangulLists[0])];
    nModes = l.n;
    for (int i = 0; i < l.n; i++) modes[i] = l.modes[i];
  }
  KHWRCreate();
  int level = r.U8() % 6;
  KHWRSetParam(8, &level);
  KHWRSetParam(9, reinterpret_cast<void *>(&Sink));
  static uint8_t ring[300];
  KHWR_BUFFER buffer{ring, static_cast<int>(250 + r.U8() % 51)};
  KHWRSetParam(10, &buffer);
  KHWRSetAttribute(&type, modes, nModes, &cands);
  uint16_t user[64];
  const int nUser = static_cast<int8_t>(r.U8());
  for (int i = 0; i < 64; i++) user[i] = r.U16();
  KHWRSetUserCharSet(user, nUser > 64 ? 64 : nUser);

  uint16_t *result = nullptr;
  std::vector<KHWR_POINT> ink;
  while (!r.Empty()) {
    switch (r.U8() % 8) {
      case 0:
      case 1:
      case 2: {
        const int x = static_cast<int16_t>(r.U16()), y = static_cast<int16_t>(r.U16());
        KHWRAddPoint(x, y);
        break;
      }
      case 3:
        KHWREndStroke();
        break;
      case 4: {
        ink.resize(r.U8() % 64);
        for (KHWR_POINT &p : ink) {
          p.x = static_cast<int16_t>(r.U16());
          p.y = static_cast<int16_t>(r.U16());
        }
        KHWRSetInkBuff(ink.data(), static_cast<int>(ink.size()));
        break;
      }
      case 5:
        KHWRecognize(&result);
        break;
      case 6:
        KHWRInkClear();
        break;
      default: {
        int x = 0, y = 0, n = 0;
        KHWRGetInkCount(&n);
        KHWRGetInkPoint(&x, &y, static_cast<int8_t>(r.U8()));
        KHWRSetWritingArea(r.U16(), r.U16(), r.U16(), r.U16(), r.U8());
        break;
      }
    }
  }
  KHWRecognize(&result);
  KHWRClose();
  hwr::KLogClear();
  return 0;
}
