// Native methods of com.varnik.khwr.eur.b2b.KHWR: Java arrays in and out of
// the KHWR* interface. Every length that Java hands in is checked against
// the array it describes before the engine reads or writes through it.
#include <jni.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "hwr/api_state.h"
#include "hwr/klog.h"
#include "jni_log.h"
#include "khwr.h"

// The virtual machine finds a native method by its exported symbol, so the argument must be the
// Java method's name letter for letter: KHWR_JNI(Create) gives a symbol ending in KHWR_Create. A
// Java name that itself starts with KHWR keeps that prefix, so KHWR then stands twice in the
// symbol.
#define KHWR_JNI(name) extern "C" JNIEXPORT jint JNICALL Java_com_varnik_khwr_eur_b2b_KHWR_##name

namespace {

// GetRevision demands this much room and fills all of it; a longer version string is cut.
constexpr int kRevisionChars = 50;
// JNI 1.4 in the interface's own encoding, with the major number in the high half.
constexpr jint kJniVersion = 0x10004;

// The engine keeps pointers to these between calls.
KHWR_MODE *_pMode;
int _type;
// Takes the count the caller wants in SetAttribute; after recognition it bounds the candidates
// copied out and is reported back to Java.
int _nCands;
// A global reference, since the local one passed to SetAttribute ends when that call returns. It
// keeps the Java array alive until it is replaced or Close runs.
jintArray _arCand;
// Filled in by KHWRecognize with memory this code does not own, so Close drops it without freeing.
uint16_t *_pwResults;
// The malloc copy of the main dictionary, owned here.
char *_pMain;

void FreeMode(KHWR_MODE *&p) {
  free(p);
  p = nullptr;
}

// Element 0 of an int array, written only when the array has one.
bool PutInt0(JNIEnv *env, jintArray a, jint v) {
  if (a == nullptr || env->GetArrayLength(a) < 1) return false;
  env->SetIntArrayRegion(a, 0, 1, &v);
  return true;
}

// The chars of an array with a 0 after them, for the engine's
// zero-terminated words.
bool CopyChars(JNIEnv *env, jcharArray a, std::vector<uint16_t> *out) {
  // A null array is refused, but an empty one still gives one element, the 0, so data() is a valid
  // empty word.
  if (a == nullptr) return false;
  const jsize n = env->GetArrayLength(a);
  out->assign(static_cast<size_t>(n) + 1, 0);
  if (n > 0) env->GetCharArrayRegion(a, 0, n, reinterpret_cast<jchar *>(out->data()));
  return true;
}

// Bytes the engine reads or writes for a parameter type.
int ParamBytes(int type) {
  switch (type) {
    case 7:
      return 2;
    case 8:
    case 27:
      return 4;
    // 0 sets no minimum for the type; SetParam still refuses an empty array.
    default:
      return 0;
  }
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *, void *) {
  return kJniVersion;
}

KHWR_JNI(Create)(JNIEnv *, jobject) {
  _nCands = 0;
  _type = 0;
  // Parameter 9 carries the address of the log callback; it is set first so that it is in place
  // while KHWRCreate runs.
  KHWRSetParam(9, reinterpret_cast<void *>(&hwr::KHWRLog));
  return KHWRCreate();
}

KHWR_JNI(Close)(JNIEnv *env, jobject) {
  // The engine closes before anything is released, because it holds pointers to the list and the
  // dictionary freed below. Each pointer is then nulled, so a second Close frees nothing twice.
  const int r = KHWRClose();
  FreeMode(_pMode);
  if (_arCand != nullptr) env->DeleteGlobalRef(_arCand);
  _arCand = nullptr;
  _pwResults = nullptr;
  free(_pMain);
  _pMain = nullptr;
  hwr::_pMainDict = nullptr;
  return r;
}

KHWR_JNI(SetWritingArea)
(JNIEnv *, jobject, jint left, jint top, jint right, jint bottom, jint rate) {
  return KHWRSetWritingArea(left, top, right, bottom, rate);
}

KHWR_JNI(SetAttribute)
(JNIEnv *env, jobject, jint type, jobjectArray modes, jint n, jintArray cands) {
  // With n of 0 or less no row is read and modes may be null; the engine is then handed the list
  // kept from an earlier call.
  if (n > 0 && (modes == nullptr || env->GetArrayLength(modes) < n)) return KHWR_ERR_ARGS;
  if (cands == nullptr || env->GetArrayLength(cands) < 1) return KHWR_ERR_ARGS;
  KHWR_MODE *list = nullptr;
  if (n > 0) {
    list = static_cast<KHWR_MODE *>(calloc(static_cast<size_t>(n), sizeof(KHWR_MODE)));
    if (list == nullptr) return KHWR_ERR_NULL;
  }
  for (jint i = 0; i < n; i++) {
    jintArray row = static_cast<jintArray>(env->GetObjectArrayElement(modes, i));
    jint pair[2] = {0, 0};
    const bool ok = row != nullptr && env->GetArrayLength(row) >= 2;
    if (ok) env->GetIntArrayRegion(row, 0, 2, pair);
    // Local references otherwise pile up until the method returns, and a long list could fill
    // their table.
    if (row != nullptr) env->DeleteLocalRef(row);
    if (!ok) {
      free(list);
      return KHWR_ERR_ARGS;
    }
    // The second int is taken as a bit pattern: -1 in Java arrives as 0xFFFFFFFF.
    list[i] = KHWR_MODE{pair[0], static_cast<uint32_t>(pair[1])};
  }
  // Taken before the old reference is deleted, so a failure here leaves the earlier candidate
  // array and settings in place.
  jintArray ref = static_cast<jintArray>(env->NewGlobalRef(cands));
  if (ref == nullptr) {
    free(list);
    return KHWR_ERR_MEMORY;
  }
  if (_arCand != nullptr) env->DeleteGlobalRef(_arCand);
  _arCand = ref;
  jint count = 0;
  env->GetIntArrayRegion(cands, 0, 1, &count);
  _nCands = count;
  _type = type;
  const int r = KHWRSetAttribute(&_type, list != nullptr ? list : _pMode, n, &_nCands);
  // Keep alive whichever list the engine now points at.
  if (list != nullptr && hwr::_attribute.pMode == list) {
    // The previous list can go only now that the engine points at the new one.
    FreeMode(_pMode);
    _pMode = list;
  } else {
    // The engine did not take the new list, so _pMode stays as it was. With no list this frees
    // null, which does nothing.
    free(list);
  }
  return r;
}

KHWR_JNI(AddPoint)(JNIEnv *, jobject, jint x, jint y) {
  return KHWRAddPoint(x, y);
}

KHWR_JNI(EndStroke)(JNIEnv *, jobject) {
  return KHWREndStroke();
}

KHWR_JNI(InkClear)(JNIEnv *, jobject) {
  return KHWRInkClear();
}

KHWR_JNI(Recognize)(JNIEnv *env, jobject, jcharArray result) {
  const int r = KHWRecognize(&_pwResults);
  if (result == nullptr || env->GetArrayLength(result) < 2) return KHWR_ERR_ARGS;
  const jsize len = env->GetArrayLength(result);
  jchar *out = env->GetCharArrayElements(result, nullptr);
  if (out == nullptr) return KHWR_ERR_MEMORY;
  // Whatever happens next, Java sees an empty candidate list rather than its old chars.
  out[0] = out[1] = 0;
  jsize pos = 0;
  if (_nCands != 0 && r == 0 && _pwResults != nullptr) {
    const uint16_t *p = _pwResults;
    // Candidates lie one after another, each ended by a 0, and an empty one ends the list. "ab"
    // and "c" come out as a b 0 c 0 0. The bound len - 2 keeps room for both closing zeros: with
    // len 4, "abc" is cut to a b 0 0.
    for (int s = 0; s < _nCands && *p != 0 && pos < len - 2; s++) {
      while (*p != 0 && pos < len - 2) out[pos++] = *p++;
      if (pos >= len - 1) break;
      out[pos++] = 0;
      while (*p != 0) p++;
      // Steps over the terminator to the next candidate; the loop above has already skipped any
      // chars that did not fit.
      p++;
    }
  }
  out[pos] = 0;
  // Mode 0 copies the chars back to Java and releases the buffer, so no return may come between
  // the successful get and this line.
  env->ReleaseCharArrayElements(result, out, 0);
  if (_arCand != nullptr) PutInt0(env, _arCand, _nCands);
  return r;
}

KHWR_JNI(GetRevision)(JNIEnv *env, jobject, jcharArray text) {
  if (text == nullptr || env->GetArrayLength(text) < kRevisionChars) return KHWR_ERR_ARGS;
  char *version = nullptr;
  const int r = KHWRGetRevision(&version);
  jchar chars[kRevisionChars] = {};
  for (int i = 0; r == 0 && version != nullptr && i < kRevisionChars && version[i] != 0; i++) {
    // Through uint8_t a byte of 0xE9 becomes 0x00E9; a signed char would be extended to 0xFFE9.
    chars[i] = static_cast<uint8_t>(version[i]);
  }
  env->SetCharArrayRegion(text, 0, kRevisionChars, chars);
  return r;
}

KHWR_JNI(GetInkCount)(JNIEnv *env, jobject, jintArray count) {
  if (count == nullptr || env->GetArrayLength(count) < 1) return KHWR_ERR_ARGS;
  int n = 0;
  const int r = KHWRGetInkCount(&n);
  PutInt0(env, count, r == 0 ? n : 0);
  return r;
}

KHWR_JNI(GetInkPoint)(JNIEnv *env, jobject, jintArray xs, jintArray ys, jint index) {
  if (xs == nullptr || ys == nullptr || env->GetArrayLength(xs) < 1 || env->GetArrayLength(ys) < 1)
    return KHWR_ERR_ARGS;
  int x = 0, y = 0;
  const int r = KHWRGetInkPoint(&x, &y, index);
  PutInt0(env, xs, r == 0 ? x : 0);
  PutInt0(env, ys, r == 0 ? y : 0);
  return r;
}

KHWR_JNI(SetParam)(JNIEnv *env, jobject, jint type, jbyteArray bytes) {
  if (bytes == nullptr) return KHWR_ERR_ARGS;
  const jsize n = env->GetArrayLength(bytes);
  // Types 9, 10 and 11 carry native addresses, which Java cannot give.
  if (n <= 0 || n < ParamBytes(type) || (type >= 9 && type <= 11)) return KHWR_ERR_ARGS;
  void *buffer = malloc(static_cast<size_t>(n));
  if (buffer == nullptr) return KHWR_ERR_MEMORY;
  env->GetByteArrayRegion(bytes, 0, n, static_cast<jbyte *>(buffer));
  const int r = KHWRSetParam(type, buffer);
  // The copy lives only for the length of the call, unlike the main dictionary in LoadDict.
  free(buffer);
  return r;
}

KHWR_JNI(GetParam)(JNIEnv *env, jobject, jint type, jbyteArray bytes) {
  if (bytes == nullptr || env->GetArrayLength(bytes) < ParamBytes(type)) return KHWR_ERR_ARGS;
  jbyte *p = env->GetByteArrayElements(bytes, nullptr);
  if (p == nullptr) return KHWR_ERR_MEMORY;
  const int r = KHWRGetParam(type, p);
  env->ReleaseByteArrayElements(bytes, p, 0);
  return r;
}

KHWR_JNI(LoadDict)(JNIEnv *env, jobject, jbyteArray mainDict, jbyteArray userDict) {
  // The engine reads a 4-byte header before anything else.
  if (mainDict == nullptr || env->GetArrayLength(mainDict) < 4) return KHWR_ERR_ARGS;
  const jsize n = env->GetArrayLength(mainDict);
  // The engine keeps using the dictionary after this call, while a Java array may be moved or
  // collected, so it gets a native copy.
  char *copy = static_cast<char *>(malloc(static_cast<size_t>(n)));
  if (copy == nullptr) return KHWR_ERR_MEMORY;
  env->GetByteArrayRegion(mainDict, 0, n, reinterpret_cast<jbyte *>(copy));
  std::vector<char> user;
  if (userDict != nullptr) {
    // The extra byte stays 0 and ends the text. This copy is gone when the method returns.
    user.resize(static_cast<size_t>(env->GetArrayLength(userDict)) + 1, 0);
    env->GetByteArrayRegion(userDict, 0, static_cast<jsize>(user.size() - 1),
                            reinterpret_cast<jbyte *>(user.data()));
  }
  const int r = KHWRLoadDict(copy, userDict != nullptr ? user.data() : nullptr);
  // The old copy goes only after the engine has been handed the new one.
  free(_pMain);
  _pMain = copy;
  return r;
}

KHWR_JNI(CheckWordInDict)(JNIEnv *env, jobject, jcharArray word) {
  std::vector<uint16_t> w;
  if (!CopyChars(env, word, &w)) return KHWR_ERR_NULL;
  return KHWRCheckWordInDict(w.data());
}

KHWR_JNI(AddWordToUserDict)(JNIEnv *env, jobject, jcharArray word) {
  std::vector<uint16_t> w;
  if (!CopyChars(env, word, &w)) return KHWR_ERR_NULL;
  return KHWRAddWordToUserDict(w.data());
}

KHWR_JNI(SetUserCharSet)(JNIEnv *env, jobject, jcharArray codes, jint n) {
  std::vector<uint16_t> c;
  if (!CopyChars(env, codes, &c)) return KHWR_ERR_NULL;
  // c holds one element more than the Java array, the closing 0, which n may not count: for 5
  // chars n may be 0 to 5.
  if (n < 0 || n > static_cast<jint>(c.size() - 1)) return KHWR_ERR_ARGS;
  return KHWRSetUserCharSet(c.data(), n);
}

KHWR_JNI(SetUserVowelCharSet)(JNIEnv *env, jobject, jcharArray codes, jint n) {
  std::vector<uint16_t> c;
  if (!CopyChars(env, codes, &c)) return KHWR_ERR_NULL;
  if (n < 0 || n > static_cast<jint>(c.size() - 1)) return KHWR_ERR_ARGS;
  return KHWRSetUserVowelCharSet(c.data(), n);
}

KHWR_JNI(FreeUserCharSet)(JNIEnv *, jobject) {
  return KHWRFreeUserCharSet();
}

KHWR_JNI(FreeUserVowelCharSet)(JNIEnv *, jobject) {
  return KHWRFreeUserVowelCharSet();
}

KHWR_JNI(LoadLangModel)(JNIEnv *, jobject, jbyteArray) {
  return 0;
}

KHWR_JNI(SetInkBuff)(JNIEnv *, jobject, jintArray, jint) {
  return 0;
}

KHWR_JNI(SaveUserDict)(JNIEnv *, jobject, jbyteArray) {
  return 0;
}

KHWR_JNI(KHWRGetUserModelSize)(JNIEnv *env, jobject, jintArray size) {
  const int r = KHWRGetUserModelSize();
  PutInt0(env, size, 0);
  return r;
}

KHWR_JNI(KHWRGetUserModelInkPointSize)(JNIEnv *env, jobject, jint code, jintArray size) {
  int n = 0;
  const int r = KHWRGetUserModelInkPointSize(code, &n);
  PutInt0(env, size, 0);
  return r;
}

KHWR_JNI(KHWRGetUserModelInkBuff)(JNIEnv *, jobject, jint code, jint, jcharArray, jintArray) {
  int count = 0;
  uint16_t none[1] = {0};
  return KHWRGetUserModelInkBuff(code, &count, none);
}

KHWR_JNI(KHWRRegisterUserModel)(JNIEnv *, jobject, jint code) {
  // Only the low 16 bits are kept: 0x1AC00 would be registered as 0xAC00.
  uint16_t c = static_cast<uint16_t>(code);
  return KHWRRegisterUserModel(&c);
}

KHWR_JNI(KHWRUnregisterUserModel)(JNIEnv *, jobject, jint code) {
  return KHWRUnregisterUserModel(code);
}

KHWR_JNI(KHWRLoadUserModel)(JNIEnv *, jobject, jbyteArray, jint) {
  return KHWRLoadUserModel(nullptr, 0);
}

KHWR_JNI(KHWRStoreUserModel)(JNIEnv *env, jobject, jbyteArray buffer, jintArray size) {
  int n = 0;
  KHWRStoreUserModel(&n, nullptr);
  // A null buffer is the question for the size, and the answer is 0 bytes. A call with a buffer
  // then succeeds when size is missing, empty or holds 0; a size of 16 gives KHWR_ERR_ARGS.
  if (buffer == nullptr) {
    PutInt0(env, size, 0);
    return 0;
  }
  jint want = 0;
  if (size != nullptr && env->GetArrayLength(size) >= 1) env->GetIntArrayRegion(size, 0, 1, &want);
  return want != 0 ? KHWR_ERR_ARGS : 0;
}

KHWR_JNI(KHWRClearUserModel)(JNIEnv *, jobject) {
  return KHWRClearUserModel();
}
