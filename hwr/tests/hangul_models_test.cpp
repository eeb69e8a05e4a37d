// The built-in jamo model store, parsed again from its bytes: class headers
// that tile the records, every record in the class its strokes and turns (or
// its vowel type) give, valid codes, unique model numbers and every jamo of
// the script covered; and the size and join tables the generator writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hwr/hangul_code.h"
#include "hwr/hangul_match.h"
#include "hwr/hangul_syllable.h"

namespace hwr {
namespace {

int VowelSlot(int v) {
  return 8 * (v / 6) + 2 + v % 6;
}

TEST(JamoModelStore, RecordsAgreeWithTheirClasses) {
  const JamoModelStore &s = kEngineJamoModels;
  ASSERT_NE(s.headers, nullptr);
  uint32_t at = 0;
  std::set<int> numbers, consonants, vowels;
  int records = 0;
  for (int cls = 0; cls < kJamoClasses; cls++) {
    const CLASSHEADER &h = s.headers[cls];
    ASSERT_EQ(static_cast<uint32_t>(h.offset), at) << "class " << cls;
    ASSERT_LE(at + h.bytes, s.size) << "class " << cls;
    ASSERT_GE(h.count, 0);
    const int n = CLAS_StrokesOfClass(cls);
    uint32_t used = 0;
    for (int m = 0; m < h.count; m++) {
      JamoModel model;
      ASSERT_TRUE(MATCH_ReadModel(s.models + at + used, h.bytes - used, n, &model))
          << "class " << cls << " record " << m;
      ASSERT_EQ(model.nStroke, n);
      ASSERT_LE(model.nPoint, kJasoPoints);
      const int code = model.code;
      ASSERT_EQ(code & 0x8000, 0x8000);
      if (cls < kFirstVowelClass) {
        const int c = KsaCho(code);
        ASSERT_TRUE(c >= 1 && c <= 30 && (code & 0x3FF) == 0) << std::hex << code;
        const uint8_t *xy = model.points;
        const int x = std::min(CLAS_GetTurnCount(xy, model.nPoint, 2), 7);
        const int y = std::min(CLAS_GetTurnCount(xy + 1, model.nPoint, 2), 5);
        EXPECT_EQ(48 * (n - 1) + y + 6 * x, cls) << "consonant " << c;
        consonants.insert(c);
      } else {
        ASSERT_TRUE((code & 0x7C1F) == 0) << std::hex << code;
        EXPECT_EQ(381 + 3 * n + CLAS_GetJungsungType(code), cls) << std::hex << code;
        vowels.insert(KsaJung(code));
      }
      for (int k = 0; k < n; k++) ASSERT_LT(model.strokeStart[k], model.strokeStart[k + 1]);
      EXPECT_TRUE(numbers.insert(model.number).second) << "model number " << model.number;
      used += 8 + n + 2 * model.nPoint;
      records++;
    }
    ASSERT_EQ(used, h.bytes) << "class " << cls;
    at += h.bytes;
  }
  EXPECT_EQ(at, s.size);
  EXPECT_EQ(*numbers.rbegin(), records - 1);
  EXPECT_EQ(consonants.size(), 30u);
  for (int v = 0; v < 21; v++) EXPECT_TRUE(vowels.count(VowelSlot(v))) << "vowel " << v;
}

TEST(JamoModelStore, GivenValuesKept) {
  const int8_t row0[10] = {0, 0, 25, 12, 17, 8, 12, 7, 7, 4};
  for (int i = 0; i < 10; i++) EXPECT_EQ(_cSmoothVal[0][i], row0[i]);
  for (int i = 0; i < 30; i++) EXPECT_EQ(_cSmoothVal[4][i], 0);
  const int8_t cho[3][3][4] = {{{33, 44, 32, 31}, {40, 39, 38, 22}, {32, 28, 31, 22}},
                               {{43, 43, 43, 30}, {52, 37, 54, 25}, {44, 29, 43, 24}},
                               {{45, 39, 42, 26}, {47, 30, 43, 19}, {39, 24, 35, 18}}};
  const int8_t jong[3][3][2] = {{{41, 26}, {44, 24}, {35, 24}},
                                {{55, 27}, {58, 25}, {57, 23}},
                                {{63, 29}, {53, 29}, {53, 29}}};
  const int index[3] = {1, 2, 4};
  for (int r = 0; r < 3; r++) {
    for (int t = 0; t < 3; t++) {
      for (int i = 0; i < 4; i++) EXPECT_EQ(_cChoSize[index[r]][t][i], cho[r][t][i]);
      for (int i = 0; i < 2; i++) EXPECT_EQ(_cJongSize[index[r]][t][i], jong[r][t][i]);
    }
  }
}

// Every initial that can begin a syllable has sizes for every vowel type,
// and every final that can end one; the others are marked impossible.
TEST(JamoModelStore, SizeTablesCoverTheSyllables) {
  const std::set<int> noInitial = {3, 5, 6, 10, 11, 12, 13, 14, 15, 16, 20}, noFinal = {8, 19, 25};
  for (int c = 1; c <= 30; c++) {
    for (int t = 0; t < 3; t++) {
      for (int i = 0; i < 4; i++) {
        if (noInitial.count(c)) {
          EXPECT_EQ(_cChoSize[c][t][i], 127) << c;
        } else {
          EXPECT_TRUE(_cChoSize[c][t][i] > 0 && _cChoSize[c][t][i] <= 72) << c << " " << t;
        }
      }
      for (int i = 0; i < 2; i++) {
        if (noFinal.count(c)) {
          EXPECT_EQ(_cJongSize[c][t][i], 127) << c;
        } else {
          EXPECT_TRUE(_cJongSize[c][t][i] > 0 && _cJongSize[c][t][i] <= 72) << c << " " << t;
        }
      }
    }
  }
}

}  // namespace
}  // namespace hwr
