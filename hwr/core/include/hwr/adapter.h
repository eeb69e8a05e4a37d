// The adapter between the KHWR* interface and the recognisers: attribute
// lists to recognition modes, ink conversion, result packing, user sets.
#ifndef HWR_ADAPTER_H
#define HWR_ADAPTER_H

#include "hwr/records.h"
#include "khwr.h"

namespace hwr {

constexpr int kMaxUserCharSet = 50;
constexpr int kMaxSentencePositions = 20;

extern VRKRC _vrkRC;
extern VRKINK _vrkInk;
extern RCRESULT _vrkRes;
extern uint32_t _recomode;
extern uint16_t *_pwUserCharSet;
extern int _nUserCharSet;
extern uint16_t *_pwUserVowelCharSet;
extern int _nUserVowelCharSet;
extern int g_nUnistrokeStateM;

// The recognisers the adapter calls. Each layer is reached through this
// table so that tests can put a stand-in in its place.
typedef int (*OneCharRecognizer)(VRKRC *ctx, VRKINK *ink, RCRESULT *result);
typedef int (*SentenceRecognizer)(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);
struct Recognizers {
  OneCharRecognizer oneChar;
  SentenceRecognizer sentence;
};
extern Recognizers g_recognizers;
extern const Recognizers kEngineRecognizers;

int vrkRecognizeOneChar(VRKRC *ctx, VRKINK *ink, RCRESULT *result);
int vrkRecognizeSentence(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions);

int MSetRecogMode(const KHWR_MODE *pMode, int nMode);
int ConvertTambaMode(const KHWR_MODE *pMode, uint32_t *mode, int n);
void SetEuroLang(int32_t lang);
void ConvertInkToVrkInk(const KHWR_POINT *points, VRKINK *ink);
int MRecognize(uint16_t *buffer, int ptype, int *count);
int MInkClear();
int MCreateHWR();
int MSetUserCharSet(const uint16_t *codes, int n);
int MFreeUserCharSet();
int MSetUserVowelCharSet(const uint16_t *codes, int n);
int MFreeUserVowelCharSet();
int MSetUnistrokeState(const int *p);
int MGetUnistrokeState(int *p);
KHWR_POINT *MGetInkBuff();
int MGetInkPoints();
int MAddPoint();
int MEndStroke();
int MLoadLangModel();
int MGetParam();
int MSetParam();
int MCloseHWR();
int PostSingleRecoByTamba(uint16_t *out, void *spare, int *count, int kind, VRKINK *ink);

// Engine-kind bits of an attribute list; only kind bit 1 recognises here.
int GetEngineType(const int *ptype, const KHWR_MODE *pMode, int n);
int RotatePoint(int turns, int w, int h, int *x, int *y);

}  // namespace hwr

#endif
