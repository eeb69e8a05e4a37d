// Jamo models and elastic matching: pre-classification of a jamo by stroke
// and turn counts (or vowel type), the model loop with its skip tests, the
// elastic distance of one stroke, the match list and the check of doubled
// consonants by their halves.
#ifndef HWR_HANGUL_MATCH_H
#define HWR_HANGUL_MATCH_H

#include <stddef.h>
#include <stdint.h>

#include "hwr/hangul_records.h"

namespace hwr {

constexpr int kJamoClasses = 399;
constexpr int kFirstVowelClass = 384;
constexpr int kMaxMatchList = 39;
constexpr int16_t kJamoNoMatch = 300;

struct CLASSHEADER {
  int16_t count;
  uint16_t bytes;
  int32_t offset;
};
static_assert(sizeof(CLASSHEADER) == 8, "CLASSHEADER layout");

// The model store the matcher reads: the class headers and the records.
struct JamoModelStore {
  const CLASSHEADER *headers;  // kJamoClasses entries
  const uint8_t *models;
  uint32_t size;  // bytes of models
};
extern JamoModelStore g_jamoModels;
extern const JamoModelStore kEngineJamoModels;

extern const int16_t _nAngPenalty[13];
extern const int16_t _nCurvePenalty[13];
extern const int8_t _cSmoothVal[6][30];
extern const uint8_t _cJJMatrix[32][32];

// One model record, read through bounds checks.
struct JamoModel {
  uint16_t info;
  uint16_t code;
  uint16_t number;
  int nStroke;
  const uint8_t *strokeStart;  // nStroke + 1 entries
  const uint8_t *points;       // {x, y} pairs
  int nPoint;
};
// Reads the record at `at` of a class with n strokes; 0 when it does not fit
// in `avail` bytes or is inconsistent.
int MATCH_ReadModel(const uint8_t *at, uint32_t avail, int n, JamoModel *out);
// Strokes of the models of a class.
int CLAS_StrokesOfClass(int cls);

struct MATCHENTRY {
  int16_t dist;
  const uint8_t *model;
};
extern MATCHENTRY _udMatchList[kMaxMatchList];
extern int _nMatchNum;
extern JAMOCAND _udConCand[4];

// Work of the model loop since the counts were last cleared: the matching
// calls, the model records they read and those they compared in full.
struct MATCHCOUNTS {
  uint32_t calls, visited, compared;
};
extern MATCHCOUNTS _udMatchCounts;

int CLAS_GetTurnCount(const uint8_t *values, int n, int stride);
int CLAS_GetJungsungType(int code);
int CLAS_PreClassification(const PREPDATA *prepdata, int firstStroke, int endStroke, int kind,
                           int vowelCode, JASODATA *jamo);

int MATCH_SkipModel(const VRKRC *rc, int kind, int hypothesisCode, int modelCode);
int MATCH_ModelMatching(const VRKRC *rc, int cls, const JASODATA *jamo, int hypothesisCode);
int MATCH_PutMatchResult(int dist, const uint8_t *model);
int MATCH_GetBestMatch(JAMOCAND *out, int strokeCount);
int MATCH_IsPartialCode(int doubled, int code);
int MATCH_PartialChosungReco(const VRKRC *rc, JAMOCAND *out, const PREPDATA *prepdata,
                             int firstStroke, int endStroke, const JUNGCAND *hypothesis,
                             JASODATA *jamo);
void MATCH_ConfirmCompositeJaso(const VRKRC *rc, JAMOCAND *cands, int count,
                                const PREPDATA *prepdata, const JUNGCAND *hypothesis,
                                JASODATA *jamo);

int HMATCH_FowlerAngle(int x1, int y1, int x2, int y2);
int MATCH_Sqrt(uint32_t v);
int MATCH_LigarturePenalty(const KPOINTB &modelFrom, const KPOINTB &modelTo, const KPOINTB &inFrom,
                           const KPOINTB &inTo);
// Elastic distance of one model stroke (n points) against one input stroke
// (m points), both at most 40; kind is the jamo kind. `work` is the zeroed
// work buffer of one model loop.
struct MatchWork;
int MATCH_Elastic_Ang_P05(MatchWork *work, const KPOINTB *model, int n, const KPOINTB *input, int m,
                          int kind);
MatchWork *MATCH_NewWork();
void MATCH_FreeWork(MatchWork *work);

}  // namespace hwr

#endif
