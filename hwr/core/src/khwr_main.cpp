// The KHWR* interface: ink, writing area, attributes and recognition.
#include <stdint.h>

#include "hwr/adapter.h"
#include "hwr/alloc.h"
#include "hwr/api_state.h"
#include "hwr/klib.h"
#include "hwr/klog.h"
#include "khwr.h"

namespace hwr {

// Keeps the host's ink and settings between calls and passes them to the recogniser on request.
// KHWRCreate must come first, as it allocates the ink buffer; KHWRSetAttribute then stores the
// modes and picks the engine type, and KHWRAddPoint and KHWREndStroke fill the buffer.
// KHWRecognize allocates a result buffer, has MRecognize fill it and lends it to the host until
// the next recognition or KHWRClose. Failures are mostly logged and returned as a code through
// FAIL.
KHWR_POINT *_pInkBuff;
int s_nPoints;
// Holds the host's own pointers, not copies, so what they point to must live as long as
// recognition may be called.
KHWR_ATTRIBUTE _attribute;
int _sEngineType;
KRECT _rtWritingArea = {0, 0, 100, 100};
int _sizeRate = 40;
int16_t _bIsRotate;
// The last result handed out. It is owned here, and the host must not free it.
uint16_t *_pwResult;
char *_pMainDict;
int _bIsKDF;

int IsKDF(const char *p) {
  // Compares letter by letter and stops at the first mismatch, so a shorter string is not read
  // past its terminator.
  return p != nullptr && p[0] == 'K' && p[1] == 'D' && p[2] == 'W' && p[3] == 'R' ? 1 : 0;
}

}  // namespace hwr

using namespace hwr;

namespace {

const char kModule[] = "khwr_main";
const char kVersion[] = "KHWR ver3.30.358";

// Pointers appear in trace lines as 32-bit hexadecimal, as on the phone.
unsigned Hex(const void *p) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

#define TRACE(func, ...) KLOG_AT(kModule, func, KLOG_I, __VA_ARGS__)
#define FAIL(func, code) KLOG_CODE(kModule, func, code)

// Bit 0 of the engine type gates the calls into the recogniser. It is 0 until KHWRSetAttribute
// sets a type that has it.
bool RecognisesHere() {
  return (_sEngineType & 1) != 0;
}

}  // namespace

extern "C" {

int KHWRCreate(void) {
  TRACE("KHWRCreate", "Create, Version:%s\n", kVersion);
  // A second call without KHWRClose changes nothing: ink, area and attributes stay as they are.
  if (_pInkBuff != nullptr) return 0;
  s_nPoints = 0;
  _pInkBuff = static_cast<KHWR_POINT *>(vrkAlloc(sizeof(KHWR_POINT) * kInkBuffPoints));
  if (_pInkBuff == nullptr) return FAIL("InitInternalVariable", KHWR_ERR_MEMORY);
  KLIB_memset(_pInkBuff, 0, sizeof(KHWR_POINT) * kInkBuffPoints);
  _sizeRate = 40;
  _rtWritingArea = KRECT{0, 0, 100, 100};
  // Clears the stored pointers, so KHWRecognize refuses to run until KHWRSetAttribute has been
  // called.
  _attribute = KHWR_ATTRIBUTE{};
  MCreateHWR();
  return 0;
}

int KHWRClose(void) {
  TRACE("KHWRClose", "Close\n");
  // The host may still hold this pointer from KHWRecognize; it is invalid from here on.
  vrkFree(_pwResult);
  _pwResult = nullptr;
  TRACE("KHWRClose", "Close Tamba\n");
  // Freed whatever the engine kind, so that nothing outlives the engine.
  MFreeUserCharSet();
  MFreeUserVowelCharSet();
  if (_pInkBuff != nullptr) {
    TRACE("KHWRClose", "Close Ink\n");
    vrkFree(_pInkBuff);
    _pInkBuff = nullptr;
  }
  s_nPoints = 0;
  TRACE("KHWRClose", "End of Close\n");
  return 0;
}

int KHWRSetWritingArea(int left, int top, int right, int bottom, int sizeRate) {
  TRACE("KHWRSetWritingArea", "left:%d, top:%d, right:%d, bottom:%d, sizeRate:%d\n", left, top,
        right, bottom, sizeRate);
  // The area is stored before the rate is checked, so a call refused for its rate still changes
  // the area but not _sizeRate.
  _rtWritingArea.top = static_cast<int16_t>(top);
  _rtWritingArea.left = static_cast<int16_t>(left);
  _rtWritingArea.right = static_cast<int16_t>(right);
  _rtWritingArea.bottom = static_cast<int16_t>(bottom);
  if (sizeRate < 1 || sizeRate > 99) return FAIL("KHWRSetWritingArea", KHWR_ERR_RANGE);
  _sizeRate = sizeRate;
  return 0;
}

int KHWRSetAttribute(int *ptype, KHWR_MODE *pMode, int nMode, int *pCands) {
  TRACE("KHWRSetAttribute", "SetAttribute\n");
  if (nMode <= 0) {
    // This failure also disables the earlier setting: KHWRecognize will refuse a mode count of 0.
    // The null check below leaves the earlier setting intact.
    _attribute.nMode = 0;
    return FAIL("KHWRSetAttribute", KHWR_ERR_ARGS);
  }
  if (ptype == nullptr || pMode == nullptr || pCands == nullptr) {
    return FAIL("KHWRSetAttribute", KHWR_ERR_NULL);
  }
  TRACE("KHWRSetAttribute", "ptype: %d, pMode:0x%08x, nMode:%d, pCands:%d\n", *ptype, Hex(pMode),
        nMode, *pCands);
  for (int i = 0; i < nMode; i++) {
    TRACE("KHWRSetAttribute", "pMode[%d] lang:%d, type:0x%08x\n", i, pMode[i].lang, pMode[i].type);
  }
  // Stored before the engine type is known, so the new attributes remain even when no engine fits
  // them.
  _attribute = KHWR_ATTRIBUTE{ptype, pMode, nMode, pCands};
  _sEngineType = GetEngineType(ptype, pMode, nMode);
  if (_sEngineType == 0) return FAIL("KHWRSetAttribute", KHWR_ERR_NO_ENGINE);
  if (RecognisesHere()) return MSetRecogMode(pMode, nMode);
  return 0;
}

int KHWRAddPoint(int x, int y) {
  TRACE("KHWRAddPoint", "%d, %d\n", x, y);
  if (_pInkBuff == nullptr) return FAIL("KHWRAddPoint", KHWR_ERR_MEMORY);
  // Coordinates are stored as 16-bit values; one that would not come back
  // as the same non-negative value is refused.
  if (s_nPoints > kMaxApiPoints - 1 || x < 0 || y < 0 || x > INT16_MAX || y > INT16_MAX) {
    return FAIL("KHWRAddPoint", KHWR_ERR_RANGE);
  }
  // The count moves on with the store, so it is also the index of the next free slot.
  _pInkBuff[s_nPoints++] = KHWR_POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  return 0;
}

int KHWREndStroke(void) {
  TRACE("KHWREndStroke", "-1, 0\n");
  // The limit is one looser than in KHWRAddPoint: at exactly kMaxApiPoints no further point is
  // taken, but the stroke can still be ended.
  if (s_nPoints > kMaxApiPoints) return FAIL("KHWREndStroke", KHWR_ERR_RANGE);
  if (s_nPoints == 0) return KHWR_ERR_NO_POINTS;
  if (_pInkBuff == nullptr) return FAIL("KHWREndStroke", KHWR_ERR_MEMORY);
  // KHWRAddPoint refuses negative values, so none of its points can look like this mark. The mark
  // takes a slot and is included in KHWRGetInkCount.
  _pInkBuff[s_nPoints++] = KHWR_POINT{-1, 0};
  return 0;
}

int KHWRecognize(uint16_t **pwResult) {
  TRACE("KHWRecognize", "pwResult:0x%08x\n", Hex(pwResult));
  if (_pwResult != nullptr) {
    // Clears the host's variable if it still holds the buffer about to be freed. The old result
    // goes even when this call fails later.
    if (pwResult != nullptr && *pwResult == _pwResult) *pwResult = nullptr;
    vrkFree(_pwResult);
    _pwResult = nullptr;
  }
  if (pwResult == nullptr || _attribute.ptype == nullptr || _attribute.pMode == nullptr ||
      _attribute.pCands == nullptr) {
    return FAIL("KHWRecognize", KHWR_ERR_NULL);
  }
  if (_attribute.nMode <= 0) return FAIL("KHWRecognize", KHWR_ERR_ARGS);
  const int ptype = *_attribute.ptype;
  uint32_t perCand;
  if (ptype == 0) {
    // Bytes for each candidate: two 16-bit units for type 0, and 21 units, or 42 bytes, for type
    // 1. Ten candidates take 40 or 420 bytes.
    perCand = 4;
  } else if (ptype == 1) {
    perCand = 42;
  } else {
    return FAIL("KHWRecognize", KHWR_ERR_ARGS);
  }
  int count = *_attribute.pCands;
  if (count < 0) return FAIL("KHWRecognize", KHWR_ERR_RANGE);
  const uint32_t bytes = static_cast<uint32_t>(count) * perCand;
  // Dividing back reveals a product that wrapped: 1073741824 candidates of 4 bytes give 0, and 0 /
  // 4 is not the count.
  if (bytes / perCand != static_cast<uint32_t>(count)) return FAIL("KHWRecognize", KHWR_ERR_MEMORY);
  uint16_t *buffer = static_cast<uint16_t *>(vrkAlloc(bytes));
  if (buffer == nullptr) return FAIL("KHWRecognize", KHWR_ERR_MEMORY);
  // Cleared because the trace below reads the buffer up to a zero, even when no recogniser has
  // run.
  KLIB_memset(buffer, 0, bytes);
  MInkClear();
  int rc = 0;
  // On entry count is the number of candidates there is room for. Without a recogniser here it
  // stays as it was, and the result is all zeros.
  if (RecognisesHere()) rc = MRecognize(buffer, ptype, &count);
  *_attribute.pCands = count;
  *pwResult = buffer;
  // Remembered so that the next recognition or KHWRClose can free it.
  _pwResult = buffer;
  TRACE("KHWRecognize", "result: 0x%08x, _attribute.pCands:%d\n", Hex(buffer), count);
  const uint16_t *s = buffer;
  for (int i = 0; i < count; i++) {
    TRACE("KHWRecognize", "pResult[%d]: 0x%08x\n", i, Hex(s));
    KLogPrintf("\t");
    int n = 0;
    // The code is tested before the limit, so s[20] may be read; that is the last unit of a
    // 21-unit entry.
    for (; s[n] != 0 && n < 20; n++) KLogPrintf("0x%04x, ", s[n]);
    KLogPrintf("\n");
    // Twenty codes without a zero behind them leave the start of the next entry unknown, so the
    // listing ends.
    if (s[n] != 0) break;
    // Type 0 entries are two units apart. Type 1 entries follow directly after each other's zero,
    // so a word of 3 codes puts the next at +4.
    s += ptype == 0 ? 2 : n + 1;
  }
  return rc;
}

int KHWRInkClear(void) {
  TRACE("KHWRInkClear", "Clear\n");
  // The count is reset even when there is no buffer and the call then fails.
  s_nPoints = 0;
  if (_pInkBuff == nullptr) return FAIL("KHWRInkClear", KHWR_ERR_NULL);
  KLIB_memset(_pInkBuff, 0, sizeof(KHWR_POINT) * kInkBuffPoints);
  MInkClear();
  return 0;
}

int KHWRGetInkCount(int *count) {
  TRACE("KHWRGetInkCount", "inkcount:0x%08x\n", Hex(count));
  if (count == nullptr) return FAIL("KHWRGetInkCount", KHWR_ERR_NULL);
  *count = s_nPoints;
  return 0;
}

int KHWRGetInkPoint(int *x, int *y, int index) {
  TRACE("KHWRGetInkPoint", "x:0x%08x, y:0x%08x, index:%d\n", Hex(x), Hex(y), index);
  if (x == nullptr || y == nullptr) return FAIL("KHWRGetInkPoint", KHWR_ERR_NULL);
  // End marks are entries like any other and come back as -1, 0.
  if (index < 0 || index >= s_nPoints || _pInkBuff == nullptr) {
    return FAIL("KHWRGetInkPoint", KHWR_ERR_RANGE);
  }
  *x = _pInkBuff[index].x;
  *y = _pInkBuff[index].y;
  return 0;
}

// Replaces all ink with the host's entries exactly as given, end marks included. With n of 0 the
// ink is simply emptied.
int KHWRSetInkBuff(KHWR_POINT *points, int n) {
  TRACE("KHWRSetInkBuff", "pInkBuff:0x%08x, nPoints:%d\n", Hex(points), n);
  if (points == nullptr || _pInkBuff == nullptr) return FAIL("KHWRSetInkBuff", KHWR_ERR_NULL);
  // The end mark goes behind the last entry, so the buffer's last slot stays free.
  if (n < 0 || n > kInkBuffPoints - 1) return FAIL("KHWRSetInkBuff", KHWR_ERR_RANGE);
  KLIB_memset(_pInkBuff, 0, sizeof(KHWR_POINT) * kInkBuffPoints);
  KLIB_memcpy(_pInkBuff, points, sizeof(KHWR_POINT) * static_cast<uint32_t>(n));
  s_nPoints = n;
  return 0;
}

int KHWRSetParam(int type, void *param) {
  TRACE("KHWRSetParam", "type:%d, pParam:0x%08x\n", type, Hex(param));
  // A null value for these types is ignored and still answered with 0, so it cannot be used to
  // remove a callback or a buffer.
  if (type >= 7 && type <= 11 && param == nullptr) return 0;
  switch (type) {
    case 7:
      // Copied as bytes, so param need not be aligned for the type.
      KLIB_memcpy(&_bIsRotate, param, sizeof _bIsRotate);
      break;
    case 8: {
      int level;
      KLIB_memcpy(&level, param, sizeof level);
      KLogSetLevel(level);
      // Logged after the change, so the new level decides whether this line appears.
      TRACE("KHWRSetParam", "log:%d\n", level);
      break;
    }
    case 9:
      // Here param is the function itself, not the address of a variable holding it.
      KLogSetCallback(reinterpret_cast<KHWR_LOG_CALLBACK>(param));
      break;
    case 10: {
      const KHWR_BUFFER *b = static_cast<const KHWR_BUFFER *>(param);
      // Only the buffer's address is kept; the host must leave that memory in place while logging
      // goes on.
      KLogSetBuffer(b->buffer, b->size);
      break;
    }
    case 11: {
      const KHWR_BUFFER *b = static_cast<const KHWR_BUFFER *>(param);
      TRACE("KHWRSetParam", "pBuffer:0x%08x, size:%d\n", Hex(b->buffer), b->size);
      vrkSetRamBuff(b->buffer, b->size);
      break;
    }
    case 27:
      // Type 27 is not covered by the null check above, so a null param reaches
      // MSetUnistrokeState.
      if (RecognisesHere()) return MSetUnistrokeState(static_cast<const int *>(param));
      break;
    default:
      break;
  }
  return 0;
}

int KHWRGetParam(int type, void *param) {
  TRACE("KHWRGetParam", "type:%d, pParam:0x%08x\n", type, Hex(param));
  if (type == 27 && RecognisesHere()) MGetUnistrokeState(static_cast<int *>(param));
  if (type == 7) MGetParam();
  return 0;
}

int KHWRSetUserCharSet(uint16_t *codes, int n) {
  TRACE("KHWRSetUserCharSet", "pwCodeSet:0x%08x, nCodeCount:%d\n", Hex(codes), n);
  // Without a recogniser here the set is dropped and the call still answers 0. The vowel set below
  // is passed on whatever the engine type.
  if (!RecognisesHere()) return 0;
  const int rc = MSetUserCharSet(codes, n);
  return rc == 0 ? 0 : FAIL("KHWRSetUserCharSet", rc);
}

int KHWRFreeUserCharSet(void) {
  TRACE("KHWRFreeUserCharSet", "FreeUserCharSet\n");
  return RecognisesHere() ? MFreeUserCharSet() : 0;
}

int KHWRSetUserVowelCharSet(uint16_t *codes, int n) {
  TRACE("KHWRSetUserVowelCharSet", "pwCodeSet:0x%08x, nCodeCount:%d\n", Hex(codes), n);
  const int rc = MSetUserVowelCharSet(codes, n);
  return rc == 0 ? 0 : FAIL("KHWRSetUserVowelCharSet", rc);
}

int KHWRFreeUserVowelCharSet(void) {
  TRACE("KHWRFreeUserVowelCharSet", "FreeUserVowelCharSet\n");
  return MFreeUserVowelCharSet();
}

int KHWRLoadDict(char *mainDict, char *userDict) {
  TRACE("KHWRLoadDict", "pMain:0x%08x, pUser:0x%08x\n", Hex(mainDict), Hex(userDict));
  if (mainDict == nullptr) return FAIL("KHWRLoadDict", KHWR_ERR_NULL);
  // IsKDF looks at no more than the first four bytes. The dictionary is not copied, so it must
  // stay in the host's memory; userDict is only logged.
  _bIsKDF = IsKDF(mainDict);
  _pMainDict = mainDict;
  return 0;
}

int KHWRLoadLangModel(char *model) {
  TRACE("KHWRLoadLangModel", "pModel:0x%08x\n", Hex(model));
  if (model == nullptr) return FAIL("KHWRLoadLangModel", KHWR_ERR_NULL);
  char header[24];
  // Copies 24 bytes at once, so the model must be at least that long even though only the first
  // four are compared.
  KLIB_memcpy(header, model, sizeof header);
  if (KLIB_strncmp(header, "KHWR", 4) != 0) return KHWR_ERR_LANG_MODEL;
  return MLoadLangModel();
}

int KHWRGetRevision(char **text) {
  if (text == nullptr) return KHWR_ERR_NULL;
  *text = const_cast<char *>(kVersion);
  return 0;
}

int KHWRGetResInfo(int type, uint16_t *codes, int *count) {
  // Other types answer 0 and leave count untouched.
  if (type != 0) return 0;
  if (codes == nullptr || count == nullptr) return KHWR_ERR_NULL;
  // Counts the codes from the third unit up to a zero, with at most 18 in all. If codes[2] and
  // codes[3] are set and codes[4] is 0, the count is 2.
  int n = 0;
  while (2 + n < 20 && codes[2 + n] != 0) n++;
  *count = n;
  return 0;
}

KHWR_POINT *vrkHwrGetInkBuff(void) {
  // Lends out the live buffer, which KHWRClose frees; it is null before KHWRCreate.
  return _pInkBuff;
}

int KHWREngineType(void) {
  return _sEngineType;
}

}  // extern "C"
