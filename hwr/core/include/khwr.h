// C interface of the handwriting engine libkhwr. One engine per process; the
// calls are not re-entrant and the caller serialises them.
#ifndef KHWR_H
#define KHWR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KHWR_API __attribute__((visibility("default")))

// Error codes of the KHWR* functions.
enum {
  KHWR_OK = 0,
  KHWR_ERR_NULL = 2,
  KHWR_ERR_MEMORY = 3,
  KHWR_ERR_RANGE = 4,
  KHWR_ERR_NO_POINTS = 5,
  KHWR_ERR_ARGS = 6,
  KHWR_ERR_LANG_MODEL = 8,
  KHWR_ERR_NO_ENGINE = 11,
};

// Adapter codes passed on by KHWRecognize and KHWRSetAttribute.
#define KHWR_ADAPTER_ERR(n) (0x10000000 + (n))

// One attribute entry: a language id, Hangul (101) or a class id (112..138),
// with its class bits.
typedef struct KHWR_MODE {
  int32_t lang;
  uint32_t type;
} KHWR_MODE;

// An ink entry; (-1, 0) is a stroke end.
typedef struct KHWR_POINT {
  int16_t x;
  int16_t y;
} KHWR_POINT;

// Parameter of KHWRSetParam types 10 and 11.
typedef struct KHWR_BUFFER {
  void *buffer;
  int size;
} KHWR_BUFFER;

typedef struct KHWR_CALLBACKS {
  void *(*alloc)(unsigned int size);
  void (*free)(void *p);
} KHWR_CALLBACKS;

typedef void (*KHWR_LOG_CALLBACK)(const char *line);

#ifdef __cplusplus
static_assert(sizeof(KHWR_MODE) == 8, "KHWR_MODE is two words");
static_assert(sizeof(KHWR_POINT) == 4, "KHWR_POINT is two halfwords");
static_assert(sizeof(KHWR_BUFFER) == 2 * sizeof(void *), "KHWR_BUFFER is pointer and size");
#endif

KHWR_API int KHWRCreate(void);
KHWR_API int KHWRClose(void);
KHWR_API int KHWRSetWritingArea(int left, int top, int right, int bottom, int sizeRate);
KHWR_API int KHWRSetAttribute(int *ptype, KHWR_MODE *pMode, int nMode, int *pCands);
KHWR_API int KHWRAddPoint(int x, int y);
KHWR_API int KHWREndStroke(void);
KHWR_API int KHWRecognize(uint16_t **pwResult);
KHWR_API int KHWRInkClear(void);
KHWR_API int KHWRGetInkCount(int *count);
KHWR_API int KHWRGetInkPoint(int *x, int *y, int index);
KHWR_API int KHWRSetInkBuff(KHWR_POINT *points, int n);
KHWR_API int KHWRSetParam(int type, void *param);
KHWR_API int KHWRGetParam(int type, void *param);
KHWR_API int KHWRSetUserCharSet(uint16_t *codes, int n);
KHWR_API int KHWRFreeUserCharSet(void);
KHWR_API int KHWRSetUserVowelCharSet(uint16_t *codes, int n);
KHWR_API int KHWRFreeUserVowelCharSet(void);
KHWR_API int KHWRLoadDict(char *mainDict, char *userDict);
KHWR_API int KHWRLoadLangModel(char *model);
KHWR_API int KHWRGetRevision(char **text);
KHWR_API int KHWRGetResInfo(int type, uint16_t *codes, int *count);
KHWR_API KHWR_POINT *vrkHwrGetInkBuff(void);
KHWR_API int KHWREngineType(void);

// Entry points kept for callers of the engine's earlier releases.
KHWR_API int KHWRSaveUADB(int *p1, int *p2);
KHWR_API int KHWRLoadUADB(void *db);
KHWR_API int KHWRClearUAInfo(void);
KHWR_API int KHWRConfirmCand(int index);
KHWR_API int KHWRAdd3DPoint(int a, int b, int c, int d);
KHWR_API int KHWRSpellCheckWord(uint16_t *word, uint16_t *answer, int length, int flags);
KHWR_API int KHWRSaveUserDict(void *store, int *length);
KHWR_API int KHWRCheckWordInDict(uint16_t *word);
KHWR_API int KHWRAddWordToUserDict(uint16_t *word);
KHWR_API int KHWRegisterCallback(KHWR_CALLBACKS *callbacks);
KHWR_API int KHWRLoadLM(void);
KHWR_API int KHWRGetUserModelSize(void);
KHWR_API int KHWRGetUserModelInkPointSize(int code, int *size);
KHWR_API int KHWRGetUserModelInkBuff(int code, int *count, uint16_t *buffer);
KHWR_API int KHWRRegisterUserModel(uint16_t *code);
KHWR_API int KHWRUnregisterUserModel(int code);
KHWR_API int KHWRLoadUserModel(void *buffer, int size);
KHWR_API void *KHWRStoreUserModel(int *size, void *buffer);
KHWR_API int KHWRClearUserModel(void);
KHWR_API int KHWRGetResultInfo(void);
KHWR_API int vrkSetRamBuff(void *buffer, int size);
KHWR_API int vrkSetDBFile(void);

#ifdef __cplusplus
}
#endif

#endif
