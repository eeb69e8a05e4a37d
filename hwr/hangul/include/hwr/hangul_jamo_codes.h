// Names of the vowels by their medial-field value and of the consonants by
// their index, as the recogniser's rules test them.
#ifndef HWR_HANGUL_JAMO_CODES_H
#define HWR_HANGUL_JAMO_CODES_H

namespace hwr {
namespace jamo {

enum Vowel : int {
  kA = 64,
  kAE = 96,
  kYA = 128,
  kYAE = 160,
  kEO = 192,
  kE = 224,
  kYEO = 320,
  kYE = 352,
  kO = 384,
  kWA = 416,
  kWAE = 448,
  kOE = 480,
  kYO = 576,
  kU = 608,
  kWO = 640,
  kWE = 672,
  kWI = 704,
  kYU = 736,
  kEU = 832,
  kUI = 864,
  kI = 896,
};

enum Consonant : int {
  cG = 1,
  cGG = 2,
  cN = 4,
  cD = 7,
  cDD = 8,
  cR = 9,
  cRG = 10,
  cM = 17,
  cB = 18,
  cBB = 19,
  cS = 21,
  cSS = 22,
  cNG = 23,
  cJ = 24,
  cJJ = 25,
  cC = 26,
  cK = 27,
  cT = 28,
  cP = 29,
  cH = 30,
};

}  // namespace jamo
}  // namespace hwr

#endif
