// Point records of the Hangul recogniser: the characteristic points of a
// character (PREPDATA), the points of one jamo (JASODATA), the horizontal and
// vertical runs of the vowel search (HVSEGMENT) and one vowel hypothesis with
// the results of its jamo (JUNGCAND).
#ifndef HWR_HANGUL_RECORDS_H
#define HWR_HANGUL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "hwr/records.h"

namespace hwr {

constexpr int kPrepPoints = 100;
constexpr int kJasoPoints = 40;
constexpr int kFrame = 72;  // side of the character frame

// Direction types of a segment.
enum : uint8_t { kSegNone = 0, kSegHoriz = 1, kSegVert = 2, kSegSlant = 3 };

struct PREPDATA {
  uint8_t nStroke;
  uint8_t nPoint;
  int16_t aspect;  // height x 100 / width of the character; 0 when scaled isotropically
  int16_t inkIndex[kPrepPoints];
  int8_t strokeStart[kMaxInkCStrokes];
  KPOINTB points[kPrepPoints];
  uint8_t segType[kPrepPoints];
};
static_assert(sizeof(PREPDATA) == 526, "PREPDATA layout");
static_assert(offsetof(PREPDATA, strokeStart) == 204 && offsetof(PREPDATA, points) == 226 &&
                  offsetof(PREPDATA, segType) == 426,
              "PREPDATA layout");

// Jamo kinds, also the rows of cJasoNormalSize.
enum : uint8_t {
  kJasoVertVowel = 0,
  kJasoHorizVowel = 1,
  kJasoCompVowel = 2,
  kJasoInitial = 3,
  kJasoVowel = 4,  // the kind being matched in the pair rules; no frame of its own
  kJasoFinal = 5,
};

struct JASODATA {
  uint8_t kind;
  uint8_t nStroke;
  uint8_t nPoint;
  uint8_t strokeStart[9];
  KPOINTB points[kJasoPoints];
  int16_t inkIndex[kJasoPoints];
  uint8_t segType[kJasoPoints];
};
static_assert(sizeof(JASODATA) == 212, "JASODATA layout");
static_assert(offsetof(JASODATA, points) == 12 && offsetof(JASODATA, inkIndex) == 92 &&
                  offsetof(JASODATA, segType) == 172,
              "JASODATA layout");

struct HVSEGMENT {
  int8_t first;
  int8_t last;
  int8_t stroke;
  int8_t parent;
  int8_t index;
  int8_t passed;
  int16_t type;  // run type in the run table, automaton state in the tree
};
static_assert(sizeof(HVSEGMENT) == 8, "HVSEGMENT layout");

struct JAMOCAND {
  uint16_t code;
  uint16_t info;
  int16_t dist;
};
static_assert(sizeof(JAMOCAND) == 6, "JAMOCAND layout");

struct JUNGCAND {
  int8_t firstStroke;
  int8_t lastStroke;
  int8_t firstPoint;
  int8_t lastPoint;
  int8_t lastChoPoint;
  int8_t firstJongPoint;
  uint8_t choStrokes;
  uint8_t jongFirstStroke;
  uint8_t choWidth, choHeight;
  uint8_t jungWidth, jungHeight;
  uint8_t jongWidth, jongHeight;
  KRECT choBox;
  KRECT jongBox;
  KRECT compSecondBox;
  KRECT compFirstBox;
  int16_t code;
  uint16_t info;
  int16_t score;
  int16_t nRun;
  int16_t runFirst[5];
  int16_t runLast[5];
  JAMOCAND cho[2];
  JAMOCAND jong[2];
};
static_assert(sizeof(JUNGCAND) == 98, "JUNGCAND layout");
static_assert(offsetof(JUNGCAND, choBox) == 14 && offsetof(JUNGCAND, code) == 46 &&
                  offsetof(JUNGCAND, runFirst) == 54 && offsetof(JUNGCAND, cho) == 74 &&
                  offsetof(JUNGCAND, jong) == 86,
              "JUNGCAND layout");

}  // namespace hwr

#endif
