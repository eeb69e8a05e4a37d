// Fuzzes the syllable recogniser on arbitrary ink: preprocessing, the vowel
// search, jamo recognition (ligature cuts, matching against a model store
// read from the input, pair rules, accord checks) and syllable scoring.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "hwr/hangul_match.h"
#include "hwr/hangul_syllable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace hwr;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  VRKRC rc{};
  rc.nCand = 10;
  const uint8_t flags = next();
  rc.recMode = (flags & 1 ? 0x10000000u : 0u) | (flags & 2 ? 0x10u : 0u) | 0x8u;
  rc.option = flags & 4 ? 0x3F8u : 0u;

  // Ink: a stroke count, then per stroke a point count and points.
  INKC ink{};
  const int strokes = 1 + next() % (kMaxInkCStrokes - 1);
  int n = 0;
  for (int k = 0; k < strokes && n < kMaxInkCPoints; k++) {
    ink.strokeStart[k] = static_cast<int16_t>(n);
    const int points = 1 + next() % 64;
    for (int i = 0; i < points && n < kMaxInkCPoints; i++) {
      ink.points[n].x = static_cast<int16_t>(next() * 4);
      ink.points[n].y = static_cast<int16_t>(next() * 4);
      n++;
    }
    ink.nStroke = static_cast<int16_t>(k + 1);
  }
  ink.nPoint = static_cast<int16_t>(n);
  ink.strokeStart[ink.nStroke] = static_cast<int16_t>(n);

  // The rest of the input is the model records of every class.
  std::vector<uint8_t> models(data + at, data + size);
  const CLASSHEADER all{
      static_cast<int16_t>(models.size() > 200000 ? 25000 : models.size() / 8 + 1),
      static_cast<uint16_t>(models.size() > 65535 ? 65535 : models.size()), 0};
  std::vector<CLASSHEADER> headers(kJamoClasses, all);
  g_jamoModels = {headers.data(), models.data(), static_cast<uint32_t>(models.size())};

  RCRESULT result;
  HANGULOUT out;
  vrkRecognizeHangul(&rc, &ink, &result, &out);
  g_jamoModels = kEngineJamoModels;
  return 0;
}
