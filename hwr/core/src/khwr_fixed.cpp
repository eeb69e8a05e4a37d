// Entry points kept for callers of earlier releases: they log their
// arguments and answer a fixed value.
#include <stdint.h>

#include "hwr/klog.h"
#include "khwr.h"

using namespace hwr;

namespace {

// Answers each call with a constant, without keeping any argument or touching engine state. The
// first group also logs what it was given; the only memory written for the caller is the pair of
// results of KHWRSaveUADB.
const char kModule[] = "khwr_main";
unsigned Hex(const void *p) {
  // Keeps the low 32 bits of the address, the size that the log formatter's %x takes.
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// Fixes the module name and the information level for the trace lines in this group.
#define TRACE(func, ...) KLOG_AT(kModule, func, KLOG_I, __VA_ARGS__)

}  // namespace

extern "C" {

int KHWRSaveUADB(int *p1, int *p2) {
  TRACE("KHWRSaveUADB", "KHWRSaveUADB");
  // Either pointer may be null; those given are set to 0.
  if (p2 != nullptr) *p2 = 0;
  if (p1 != nullptr) *p1 = 0;
  return 0;
}

int KHWRLoadUADB(void *db) {
  TRACE("KHWRLoadUADB", "pDb:0x%08x\n", Hex(db));
  // The answer is 1 even for a null pointer, since db is only logged.
  return 1;
}

int KHWRClearUAInfo(void) {
  TRACE("KHWRClearUAInfo", "cleared");
  return 0;
}

int KHWRConfirmCand(int index) {
  TRACE("KHWRConfirmCand", "candIndex:%d\n", index);
  return 1;
}

int KHWRAdd3DPoint(int a, int b, int c, int d) {
  TRACE("KHWRAdd3DPoint", "%d, %d, %d, %d\n", a, b, c, d);
  return 0;
}

int KHWRSpellCheckWord(uint16_t *word, uint16_t *answer, int length, int flags) {
  TRACE("KHWRSpellCheckWord", "word:0x%08x, answ:0x%08x, buf_len:%d, flags:%d\n", Hex(word),
        Hex(answer), length, flags);
  return 0;
}

int KHWRSaveUserDict(void *store, int *length) {
  // Both values logged are addresses; length is shown in decimal and what it points to is not
  // read.
  TRACE("KHWRSaveUserDict", "pstore:0x%08x, plen:%d\n", Hex(store), static_cast<int>(Hex(length)));
  return 0;
}

int KHWRCheckWordInDict(uint16_t *word) {
  TRACE("KHWRCheckWordInDict", "word:0x%08x\n", Hex(word));
  return 0;
}

int KHWRAddWordToUserDict(uint16_t *word) {
  TRACE("KHWRAddWordToUserDict", "word:0x%08x\n", Hex(word));
  return 0;
}

int KHWRegisterCallback(KHWR_CALLBACKS *callbacks) {
  TRACE("KHWRegisterCallback", "pCallback:%x, alloc:%x, free:%x\n", Hex(callbacks),
        callbacks != nullptr ? Hex(reinterpret_cast<const void *>(callbacks->alloc)) : 0u,
        callbacks != nullptr ? Hex(reinterpret_cast<const void *>(callbacks->free)) : 0u);
  return 0;
}

// From here on the calls answer without writing a log line.
int KHWRLoadLM(void) {
  return 0;
}
int KHWRGetUserModelSize(void) {
  return 0;
}
int KHWRGetUserModelInkPointSize(int, int *) {
  return 0;
}
int KHWRGetUserModelInkBuff(int, int *, uint16_t *) {
  return 0;
}
int KHWRRegisterUserModel(uint16_t *) {
  return 0;
}
int KHWRUnregisterUserModel(int) {
  return 0;
}
int KHWRLoadUserModel(void *, int) {
  return 0;
}
void *KHWRStoreUserModel(int *, void *) {
  // There is never a stored model to hand out, so the caller gets a null pointer whatever it
  // passes.
  return nullptr;
}
int KHWRClearUserModel(void) {
  return 0;
}
int KHWRGetResultInfo(void) {
  return 0;
}
// KHWRSetParam forwards its type 11 buffer here, where it is neither read nor kept.
int vrkSetRamBuff(void *, int) {
  return 0;
}
int vrkSetDBFile(void) {
  return 1;
}

}  // extern "C"
