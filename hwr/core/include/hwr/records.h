// Recognition records shared by every recogniser of the engine: the context,
// the inks, the candidate lists, the engine data and the stroke features.
#ifndef HWR_RECORDS_H
#define HWR_RECORDS_H

#include <stddef.h>
#include <stdint.h>

namespace hwr {

// Recognition context handed to every recogniser.
struct VRKRC {
  int16_t nCand;
  uint32_t recMode;
  uint32_t option;
  uint32_t latinLang;
  uint32_t euroLang;
};
static_assert(sizeof(VRKRC) == 20, "VRKRC layout");
static_assert(offsetof(VRKRC, recMode) == 4, "VRKRC layout");

struct KPOINT {
  int16_t x;
  int16_t y;
};
static_assert(sizeof(KPOINT) == 4, "16-bit point");

struct KPOINTB {
  uint8_t x;
  uint8_t y;
};
static_assert(sizeof(KPOINTB) == 2, "8-bit point");

constexpr int kMaxInkStrokes = 100;
constexpr int kMaxInkPoints = 2500;
constexpr int kMaxInkCStrokes = 22;
constexpr int kMaxInkCPoints = 500;

// Ink in engine form: stroke k is points strokeStart[k] .. strokeStart[k+1]-1.
struct VRKINK {
  int16_t nStroke;
  int16_t nPoint;
  int16_t strokeStart[kMaxInkStrokes];
  KPOINT points[kMaxInkPoints];
};
static_assert(sizeof(VRKINK) == 4 + 200 + 10000, "VRKINK layout");

// Compact ink of one character.
struct INKC {
  int16_t nStroke;
  int16_t nPoint;
  int16_t strokeStart[kMaxInkCStrokes];
  KPOINT points[kMaxInkCPoints];
};
static_assert(sizeof(INKC) == 4 + 44 + 2000, "INKC layout");

constexpr int kMaxCands = 20;
constexpr uint16_t kNoCode = 5;
constexpr int16_t kNoMatch = 5000;

// Model information of a template: the low 7 bits are confusion marks, one
// bit flag per decider that the pairwise dispatch runs for the top code;
// 0x80 marks a shape that other codes share (case pairs, digit look-alikes).
constexpr uint16_t kInfoMarks = 0x7F;
constexpr uint16_t kInfoShared = 0x80;

struct RCCAND {
  uint16_t code;
  int16_t dist;
  uint16_t info;
  int16_t top, left, right, bottom;
};
static_assert(sizeof(RCCAND) == 14, "RCCAND layout");

struct RCRESULT {
  int16_t count;
  RCCAND cand[kMaxCands];
};
static_assert(sizeof(RCRESULT) == 2 + 20 * 14, "RCRESULT layout");

constexpr int kFetPoints = 12;
constexpr int kMaxFetStrokes = 6;

struct STROKEFET {
  uint16_t mask;
  uint16_t pointBytes;
  KPOINTB points[kFetPoints];
  uint8_t minX, minY, maxX, maxY;
  uint8_t spare1[2];
  uint8_t topIdx, botIdx;
  uint8_t spare2[2];
};
static_assert(sizeof(STROKEFET) == 38, "STROKEFET layout");

// Box of a stroke or a character: caller's coordinates.
struct ENGBOX {
  int16_t left, top, right, bottom;
  int16_t cx, cy;
  int16_t size;
  int16_t width, height;
};
static_assert(sizeof(ENGBOX) == 18, "ENGBOX layout");

struct ENGSTROKE {
  int16_t nPoint;
  int16_t spare;
  KPOINT points[kMaxInkCPoints];
  int16_t srcIdx[kFetPoints];
  ENGBOX box;
};
static_assert(sizeof(ENGSTROKE) == 2046, "ENGSTROKE layout");

struct ENGDATA {
  uint8_t nStroke;
  uint8_t spare;
  ENGSTROKE stroke[kMaxFetStrokes];
  ENGBOX box;
};
static_assert(sizeof(ENGDATA) == 2 + 6 * 2046 + 18, "ENGDATA layout");

// Boxes of the candidate lists: top, left, right, bottom.
struct KRECT {
  int16_t top, left, right, bottom;
};
static_assert(sizeof(KRECT) == 8, "KRECT layout");

// RECOGMODE bits and the class masks the engine tests.
enum : uint32_t {
  RM_JAMO_CONS = 0x1,
  RM_KSSM = 0x4,
  RM_UNICODE = 0x8,
  RM_HANGUL = 0x10,
  RM_HANGUL2 = 0x20,
  RM_UPPER = 0x40,
  RM_LOWER = 0x80,
  RM_DIGIT = 0x100,
  RM_SYMBOL = 0x200,
  RM_GESTURE = 0x400,
  RM_DIGSYM = 0x4000,
  RM_GESTURE_EX = 0x20000,
  RM_SYMBOL2 = 0x2000000,
  RM_LETTERS = 0xC0,
  RM_SYMBOLS = 0x2000200,
};

// Candidate work arrays of template matching, best first.
extern uint16_t _ucMinModels[kMaxCands];
extern uint16_t _unMinDist[kMaxCands];
extern uint16_t _cModelInfo[kMaxCands];
extern VRKRC _tmpRC;

// Mode word kept for the Hangul rules.
extern uint32_t _dwRecogMode;

uint32_t vrkSetRecogMode(uint32_t mode);
uint32_t vrkGetRecogMode();

void ResetWorkArrays();
int RemoveOneCand(RCRESULT *result, int index);
int RemoveDupCands(RCRESULT *result);
void vrkSortCandidate(RCCAND *cands, int n);
int mergeVrkResult(RCRESULT *target, const RCRESULT *other);
void vrkAddResScore(RCRESULT *result, int delta);
void SetBoundRect(RCRESULT *result, const ENGDATA *engdata);

}  // namespace hwr

#endif
