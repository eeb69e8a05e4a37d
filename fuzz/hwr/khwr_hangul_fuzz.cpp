// Fuzzes the Hangul recogniser's stages on arbitrary ink: preprocessing,
// resampling, the vowel search, jamo classification and matching against a
// model store read from the input, and the accord checks of every
// hypothesis.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "hwr/hangul_accord.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_prep.h"
#include "hwr/hangul_vsearch.h"

namespace {

struct Reader {
  const uint8_t *p;
  size_t n;
  uint8_t U8() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace hwr;
  Reader r{data, size};
  VRKRC rc{};
  rc.nCand = 10;
  const uint8_t flags = r.U8();
  rc.recMode = (flags & 1 ? 0x10000000u : 0u) | (flags & 2 ? 0x10u : 0u) | 0x8u;

  // Ink: a stroke count, then per stroke a point count and points.
  INKC ink{};
  const int strokes = 1 + r.U8() % (kMaxInkCStrokes - 1);
  int n = 0;
  for (int k = 0; k < strokes && n < kMaxInkCPoints; k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    const int points = 1 + r.U8() % 64;
    for (int i = 0; i < points && n < kMaxInkCPoints; i++) {
      ink.points[n].x = static_cast<int16_t>(r.U8() * 4);
      ink.points[n].y = static_cast<int16_t>(r.U8() * 4);
      n++;
    }
    ink.nStroke = static_cast<int16_t>(k + 1);
  }
  ink.nPoint = static_cast<int16_t>(n);
  ink.strokeStart[ink.nStroke] = static_cast<int16_t>(n);

  // The rest of the input is one class's model records.
  std::vector<uint8_t> models(r.p, r.p + r.n);
  std::vector<CLASSHEADER> headers(kJamoClasses, CLASSHEADER{0, 0, 0});
  g_jamoModels = {headers.data(), models.data(), static_cast<uint32_t>(models.size())};

  if (PREP_Preprocessing(&rc, &ink) &&
      PREP_SameIntervalSampling(&ink, &_udPrepData, &_udSampling)) {
    SRCH_SearchVowel(&rc, &_udSampling);
    for (int i = 0; i < _cJungCand; i++) {
      JUNGCAND h = _udJungCand[i];
      h.choStrokes = static_cast<uint8_t>(h.firstStroke);
      h.jongFirstStroke = static_cast<uint8_t>(h.lastStroke + 1);
      JASODATA jamo{};
      for (int kind : {kJasoInitial, kJasoVowel, kJasoFinal}) {
        const int first = kind == kJasoInitial ? 0
                          : kind == kJasoVowel ? h.choStrokes
                                               : h.jongFirstStroke;
        const int end = kind == kJasoInitial ? h.choStrokes
                        : kind == kJasoVowel ? h.jongFirstStroke
                                             : _udPrepData.nStroke;
        const int cls = CLAS_PreClassification(&_udPrepData, first, end, kind, h.code, &jamo);
        if (cls >= 0) {
          headers[cls] = {static_cast<int16_t>(models.size() / 8 + 1),
                          static_cast<uint16_t>(models.size() > 65535 ? 65535 : models.size()), 0};
          MATCH_ModelMatching(&rc, cls, &jamo, h.code);
          JAMOCAND c[4];
          int got = 0;
          while (got < 4 && MATCH_GetBestMatch(&c[got], jamo.nStroke)) got++;
          if (kind == kJasoInitial && got > 0) {
            MATCH_ConfirmCompositeJaso(&rc, c, got, &_udPrepData, &h, &jamo);
          }
          headers[cls] = {0, 0, 0};
        }
      }
      h.cho[0] = {0x8400, 0x4000, 40};
      h.jong[0] = {0x9000, 0, 40};
      PAIR_ConfirmJungAccordCho(&_udPrepData, &h);
      PAIR_ConfirmJongAccordJung(&_udPrepData, &h);
    }
  }
  g_jamoModels = kEngineJamoModels;
  return 0;
}
