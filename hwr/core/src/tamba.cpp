// Adapter: ink conversion, recognition and result packing, user sets.
#include "hwr/adapter.h"
#include "hwr/alloc.h"
#include "hwr/api_state.h"
#include "hwr/klib.h"
#include "hwr/klog.h"
#include "hwr/matching.h"

namespace hwr {

// Runs recognition on the collected ink and packs the candidates into a flat array of 16-bit
// codes. MRecognize closes the point buffer, converts it to _vrkInk, applies _recomode and calls
// the one-character or the sentence recogniser through g_recognizers. The context, ink and results
// are globals shared by successive calls, so two recognitions must not overlap. The mode has to be
// set before recognition, and the user sets stay in force until replaced or freed.
VRKRC _vrkRC;
VRKINK _vrkInk;
RCRESULT _vrkRes;
uint32_t _recomode;
// A heap copy owned by this module; SetCodeSet replaces it and FreeCodeSet releases it.
uint16_t *_pwUserCharSet;
int _nUserCharSet;
uint16_t *_pwUserVowelCharSet;
int _nUserVowelCharSet;
int g_nUnistrokeStateM;

const Recognizers kEngineRecognizers = {vrkRecognizeOneChar, vrkRecognizeSentence};
Recognizers g_recognizers = kEngineRecognizers;

namespace {

constexpr int kMaxDelimitedStrokes = 98;

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Latin bit 0x400000 (language 22) shares the models of 0x200000 (21).
void FoldLatin22() {
  // The folded mask stays in _vrkRC until ConvertTambaMode builds the masks anew.
  if (_vrkRC.latinLang & 0x400000) {
    _vrkRC.latinLang = (_vrkRC.latinLang & ~0x400000u) | 0x200000u;
  }
}

// On entry *count is the number of candidates wanted, on return the number delivered. Each takes
// two entries, its code and a zero, so buffer needs twice *count entries.
int RecognizeChar(uint16_t *buffer, int *count) {
  if (g_recognizers.oneChar(&_vrkRC, &_vrkInk, &_vrkRes) == 0) {
    *count = 0;
    return KHWR_ADAPTER_ERR(1);
  }
  int found = Clamp(_vrkRes.count, 0, kMaxCands);
  _vrkRes.count = static_cast<int16_t>(found);
  if ((_vrkRC.recMode & RM_GESTURE) && found > 0 && _vrkRes.cand[0].code == 1) {
    _vrkRes.cand[0].code = 16;
  }
  if (*count > found) *count = found;
  for (int i = 0; i < *count; i++) {
    buffer[2 * i] = _vrkRes.cand[i].code;
    buffer[2 * i + 1] = 0;
  }
  return 0;
}

// Delivers whole readings, best first: row i joins candidate i of every position and ends with a
// zero. Two positions with candidates a, c and b, d give a b 0 c d 0, so the buffer needs up to
// *count times (positions + 1) entries.
int RecognizeSentence(uint16_t *buffer, int *count) {
  if (*count < 1) {
    *count = 0;
    return KLogCode("khwr_tamba", __LINE__, "RecognizeSentence", KLOG_E, KHWR_ADAPTER_ERR(4));
  }
  if (*count > kMaxCands) *count = kMaxCands;
  FoldLatin22();
  RCRESULT *work = static_cast<RCRESULT *>(vrkAlloc(sizeof(RCRESULT) * kMaxSentencePositions));
  if (work == nullptr) {
    *count = 0;
    KLogCode("khwr_tamba", __LINE__, "RecognizeSentence", KLOG_E, 3);
    return KHWR_ADAPTER_ERR(3);
  }
  KLIB_memset(work, 0, sizeof(RCRESULT) * kMaxSentencePositions);
  int positions = Clamp(g_recognizers.sentence(&_vrkRC, &_vrkInk, work, kMaxSentencePositions), 0,
                        kMaxSentencePositions);
  if ((_vrkRC.recMode & RM_GESTURE) && positions > 0 && work[0].cand[0].code == 1) {
    work[0].count = 1;
    work[0].cand[0].code = 16;
  }
  // Nothing found means nothing delivered.
  if (positions == 0) *count = 0;
  for (int p = 0; p < positions; p++) {
    // A row needs a candidate at each position, so the shortest list sets the number of rows. A
    // space between words has a single candidate, which limits text containing one to a single
    // row.
    int n = Clamp(work[p].count, 0, kMaxCands);
    if (*count > n) *count = n;
  }
  int out = 0;
  for (int i = 0; i < *count; i++) {
    for (int p = 0; p < positions && work[p].cand[i].code != 0; p++) {
      buffer[out++] = work[p].cand[i].code;
    }
    buffer[out++] = 0;
  }
  vrkFree(work);
  return 0;
}

// The new copy is complete before the old set is freed, so a failed call leaves the old set in
// force. With n equal to 0 the set is emptied.
int SetCodeSet(uint16_t **set, int *count, const uint16_t *codes, int n, bool mapSymbols) {
  if (n < 0) return KHWR_ERR_RANGE;
  if (n > 0 && codes == nullptr) return KHWR_ERR_NULL;
  uint16_t *copy = nullptr;
  if (n > 0) {
    if (static_cast<uint32_t>(n) > 0x7FFFFFFFu / 2u) return KHWR_ERR_MEMORY;
    copy = static_cast<uint16_t *>(vrkAlloc(static_cast<uint32_t>(n) * 2u));
    if (copy == nullptr) return KHWR_ERR_MEMORY;
    for (int i = 0; i < n; i++) {
      uint16_t c = codes[i];
      if (mapSymbols) {
        for (int k = 0; k < 32; k++) {
          // A code found at entry k of the table is stored as 128 + k, so a match at entry 5
          // becomes 133.
          if (_latin1Symbol[k] == c) {
            c = static_cast<uint16_t>(128 + k);
            break;
          }
        }
      }
      copy[i] = c;
    }
  }
  vrkFree(*set);
  *set = copy;
  *count = n;
  return 0;
}

int FreeCodeSet(uint16_t **set, int *count) {
  vrkFree(*set);
  *set = nullptr;
  *count = 0;
  return 0;
}

}  // namespace

// In the input, (-1, 0) ends a stroke and (-1, -1) ends the ink. Counts are written only at a
// stroke end, so points after the last one are not counted, and the caller must pass zeroed ink.
void ConvertInkToVrkInk(const KHWR_POINT *points, VRKINK *ink) {
  int strokes = 0;
  int stored = 0;
  ink->strokeStart[0] = 0;
  for (int i = 0; !(points[i].x == -1 && points[i].y == -1); i++) {
    if (points[i].x == -1 && points[i].y == 0) {
      // A stroke end that closes no points makes no stroke.
      if (i == 0 || strokes >= kMaxDelimitedStrokes || stored == ink->strokeStart[strokes]) {
        continue;
      }
      strokes++;
      ink->strokeStart[strokes] = static_cast<int16_t>(stored);
      ink->nPoint = static_cast<int16_t>(stored);
      ink->nStroke = static_cast<int16_t>(strokes);
      continue;
    }
    // Points beyond the capacity are dropped, while stroke ends are still handled.
    if (stored < kMaxInkPoints) {
      ink->points[stored].x = points[i].x;
      ink->points[stored].y = points[i].y;
      stored++;
    }
  }
}

int MRecognize(uint16_t *buffer, int ptype, int *count) {
  if (buffer == nullptr) {
    *count = 0;
    return KLogCode("khwr_tamba", __LINE__, "MRecognize", KLOG_E, KHWR_ADAPTER_ERR(2));
  }
  if (s_nPoints == 0 || _pInkBuff == nullptr) {
    *count = 0;
    return KHWR_ADAPTER_ERR(5);
  }
  // The end mark goes behind the last point, so the buffer must have room for one entry more than
  // s_nPoints.
  _pInkBuff[s_nPoints].x = -1;
  _pInkBuff[s_nPoints].y = -1;
  _vrkRC.nCand = static_cast<int16_t>(*count);
  KLIB_memset(&_vrkInk, 0, sizeof _vrkInk);
  ConvertInkToVrkInk(_pInkBuff, &_vrkInk);
  vrkSetRecogMode(_recomode);
  if (ptype == 0) return RecognizeChar(buffer, count);
  if (ptype == 1) return RecognizeSentence(buffer, count);
  return 0;
}

int MInkClear() {
  KLIB_memset(&_vrkRes, 0, sizeof _vrkRes);
  return 0;
}

int MCreateHWR() {
  _pwUserCharSet = nullptr;
  _nUserCharSet = 0;
  _pwUserVowelCharSet = nullptr;
  _nUserVowelCharSet = 0;
  return 0;
}

// Unlike the vowel set, this one has an upper size limit and its symbols are mapped to the codes
// from 128 up.
int MSetUserCharSet(const uint16_t *codes, int n) {
  if (n > kMaxUserCharSet) return KHWR_ERR_RANGE;
  return SetCodeSet(&_pwUserCharSet, &_nUserCharSet, codes, n, true);
}

int MFreeUserCharSet() {
  return FreeCodeSet(&_pwUserCharSet, &_nUserCharSet);
}

int MSetUserVowelCharSet(const uint16_t *codes, int n) {
  return SetCodeSet(&_pwUserVowelCharSet, &_nUserVowelCharSet, codes, n, false);
}

int MFreeUserVowelCharSet() {
  return FreeCodeSet(&_pwUserVowelCharSet, &_nUserVowelCharSet);
}

int MSetUnistrokeState(const int *p) {
  if (p == nullptr) return KHWR_ADAPTER_ERR(2);
  g_nUnistrokeStateM = *p;
  return 0;
}

int MGetUnistrokeState(int *p) {
  if (p == nullptr) return KHWR_ADAPTER_ERR(2);
  *p = g_nUnistrokeStateM;
  return 0;
}

KHWR_POINT *MGetInkBuff() {
  return _pInkBuff;
}
int MGetInkPoints() {
  return s_nPoints;
}
int MAddPoint() {
  return 0;
}
int MEndStroke() {
  return 0;
}
int MLoadLangModel() {
  return 0;
}
int MGetParam() {
  return 0;
}
int MSetParam() {
  return 0;
}
int MCloseHWR() {
  return 0;
}

// Replaces the caller's candidates only for kind 1, for a lone dot, or for kinds 2 and 3 when the
// best distance is below 400 and the code is not m. Otherwise out and *count stay untouched.
int PostSingleRecoByTamba(uint16_t *out, void *spare, int *count, int kind, VRKINK *ink) {
  (void)spare;
  if (out == nullptr || count == nullptr) return KHWR_ADAPTER_ERR(2);
  RCRESULT res{};
  // The return value can be ignored because res starts zeroed, so a recogniser that writes nothing
  // counts as no candidates.
  g_recognizers.oneChar(&_vrkRC, ink, &res);
  const int found = Clamp(res.count, 0, kMaxCands);
  const bool lonelyDot = found == 1 && res.cand[0].code == '.';
  const bool confident =
      (kind == 2 || kind == 3) && found > 0 && res.cand[0].dist < 400 && res.cand[0].code != 'm';
  if (kind == 1 || lonelyDot || confident) {
    if (*count > found) *count = found;
    for (int i = 0; i < *count; i++) {
      out[2 * i] = res.cand[i].code;
      out[2 * i + 1] = 0;
    }
  }
  return 0;
}

}  // namespace hwr
