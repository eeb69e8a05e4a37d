// The Hangul code conversions: every modern syllable and compatibility jamo
// against the references python's codecs give, a sample through the C
// library's own converters, and the worked examples.
#include "hwr/hangul_code.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace hwr {
namespace {

struct CodeRow {
  uint16_t unicode, ksa, kssm, ksc;
};

// (Unicode, KSA, KSSM, KS X 1001) of the 11,172 syllables and the 51 jamo;
// KS X 1001's eight-byte annex form appears as the miss 0x3F3F.
const CodeRow kReference[] = {
#include "hangul_code_ref.inc"
};

TEST(HangulCode, EverySyllableAndJamoMatchesTheStandards) {
  ASSERT_EQ(sizeof(kReference) / sizeof(kReference[0]), 11172u + 51u);
  int ksc = 0;
  for (const CodeRow &r : kReference) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << r.unicode);
    EXPECT_EQ(CODE_Unicode2Ksa(r.unicode), r.ksa);
    EXPECT_EQ(CODE_Ksa2Unicode(r.ksa), r.unicode);
    EXPECT_EQ(CODE_Ksa2Kssm(r.ksa), r.kssm);
    EXPECT_EQ(CODE_Ksa2Ksc(r.ksa, 0), r.ksc);
    EXPECT_EQ(CODE_KsaCodeChange(r.ksa, kModeUnicode), r.unicode);
    EXPECT_EQ(CODE_KsaCodeChange(r.ksa, kModeKssm), r.kssm);
    EXPECT_EQ(CODE_UnicodeCodeChange(r.unicode, kModeKssm), r.kssm);
    EXPECT_EQ(CODE_UnicodeCodeChange(r.unicode, 0), r.ksc);
    if (r.unicode >= 0xAC00 && r.ksc != kCodeMiss) ++ksc;
  }
  EXPECT_EQ(ksc, kKscSyllables);
}

TEST(HangulCode, KscTableAscendsWithinEachInitial) {
  for (int p = 1; p < kKscSyllables; ++p) EXPECT_LT(uKSC_KSA[p - 1], uKSC_KSA[p]) << p;
  const struct {
    int index, position;
  } rows[] = {{0, 0},   {1, 0},    {2, 171},   {4, 291},   {7, 432},
              {9, 646}, {17, 773}, {23, 1353}, {30, 2208}, {31, 2349}};
  for (const auto &r : rows) EXPECT_EQ(uKscIndex[r.index], r.position) << r.index;
}

// Converts one Unicode code through iconv; empty when the converter is absent.
std::string ThroughIconv(const char *charset, uint16_t code) {
  iconv_t cd = iconv_open(charset, "UTF-16BE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char out[16];
  char *ip = in, *op = out;
  size_t il = sizeof(in), ol = sizeof(out);
  const size_t n = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (n == static_cast<size_t>(-1)) return "-";
  return std::string(out, op);
}

uint16_t TwoBytes(const std::string &s) {
  if (s.size() != 2) return kCodeMiss;
  return static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
}

TEST(HangulCode, SampleAgreesWithTheCLibraryConverters) {
  if (ThroughIconv("JOHAB", 0xAC00).empty() || ThroughIconv("EUC-KR", 0xAC00).empty()) {
    GTEST_SKIP() << "no JOHAB or EUC-KR converter in this C library";
  }
  // Every 97th syllable and every jamo: a spread over all initials and finals.
  for (uint32_t u = 0xAC00; u <= 0xD7A3; u += 97) {
    const uint16_t code = static_cast<uint16_t>(u);
    const KSA ksa = CODE_Unicode2Ksa(code);
    EXPECT_EQ(CODE_Ksa2Kssm(ksa), TwoBytes(ThroughIconv("JOHAB", code))) << std::hex << u;
    const std::string ksc = ThroughIconv("EUC-KR", code);
    EXPECT_EQ(CODE_Ksa2Ksc(ksa, 0), ksc == "-" ? kCodeMiss : TwoBytes(ksc)) << std::hex << u;
  }
  for (uint16_t u = 0x3131; u <= 0x3163; ++u) {
    const KSA ksa = CODE_Unicode2Ksa(u);
    EXPECT_EQ(CODE_Ksa2Kssm(ksa), TwoBytes(ThroughIconv("JOHAB", u))) << std::hex << u;
    EXPECT_EQ(CODE_Ksa2Ksc(ksa, 0), TwoBytes(ThroughIconv("EUC-KR", u))) << std::hex << u;
  }
}

TEST(HangulCode, WorkedExamples) {
  const struct {
    uint16_t unicode, ksa, kssm, ksc;
  } rows[] = {
      {0xAC00, 0x8440, 0x8861, 0xB0A1},  // 가
      {0xAC01, 0x8441, 0x8862, 0xB0A2},  // 각
      {0xD79D, 0xFB97, 0xD3B7, 0xC8FE},  // 힝, the last KS X 1001 syllable
      {0xD7A3, 0xFB9E, 0xD3BD, 0x3F3F},  // 힣
      {0xB620, 0xA191, 0x99B1, 0x3F3F},  // 똠
      {0x3131, 0x8400, 0x8841, 0xA4A1},  // lone ㄱ
      {0x314E, 0xF800, 0xD041, 0xA4BE},  // lone ㅎ
      {0x314F, 0x8040, 0x8461, 0xA4BF},  // lone ㅏ
      {0x3163, 0x8380, 0x87A1, 0xA4D3},  // lone ㅣ
      {0x3133, 0x8003, 0x8444, 0xA4A3},  // ㄳ, final-only
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << r.unicode);
    EXPECT_EQ(CODE_Unicode2Ksa(r.unicode), r.ksa);
    EXPECT_EQ(CODE_Ksa2Unicode(r.ksa), r.unicode);
    EXPECT_EQ(CODE_Ksa2Kssm(r.ksa), r.kssm);
    EXPECT_EQ(CODE_Ksa2Ksc(r.ksa, 0), r.ksc);
  }
  EXPECT_EQ(CODE_Ksa2Ksc(CODE_Unicode2Ksa(0xBDC1), 0), kCodeMiss);  // 뷁
}

TEST(HangulCode, NonHangulAndModes) {
  EXPECT_EQ(CODE_Unicode2Ksa('A'), kKsaNone);
  for (uint32_t mode : {0u, kModeKssm, kModeUnicode, kModeInternal}) {
    EXPECT_EQ(CODE_UnicodeCodeChange('A', mode), 'A') << mode;
  }
  // Keeping the internal code, unless Unicode or KSSM is asked for.
  EXPECT_EQ(CODE_KsaCodeChange(0x8441, kModeInternal), 0x8441);
  EXPECT_EQ(CODE_KsaCodeChange(0x8441, kModeInternal | kModeKssm), 0x8862);
  EXPECT_EQ(CODE_KsaCodeChange(0x8441, kModeInternal | kModeUnicode), 0xAC01);
  EXPECT_EQ(CODE_UnicodeCodeChange(0xAC01, kModeInternal), 0x8441);
  // A lone consonant ignores a final field in Unicode and KS X 1001.
  EXPECT_EQ(CODE_Ksa2Unicode(0x8403), 0x3131);
  EXPECT_EQ(CODE_Ksa2Ksc(0x8403, 0), 0xA4A1);
  EXPECT_EQ(CODE_Ksa2Ksc(kKsaNone, 0), kCodeMiss);
}

TEST(HangulCode, LoneConsonantForKssmMovesToTheFinalField) {
  const struct {
    KSA in;
    uint16_t moved, kssm;
  } rows[] = {
      {0x8400, 0x0001, 0x8442},  // ㄱ
      {0xF800, 0x001E, 0x845D},  // ㅎ
      {0xA000, 0x2000, 0x9841},  // ㄸ stays an initial
      {0xCC00, 0x4C00, 0xA841},  // ㅃ
      {0xE400, 0x6400, 0xBC41},  // ㅉ
      {0x8040, 0x0000, 0x8441},  // no initial: nothing
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.in);
    EXPECT_EQ(ConvertKSA_Consonant_ForKSSM(r.in), r.moved);
    EXPECT_EQ(CODE_Ksa2Kssm(ConvertKSA_Consonant_ForKSSM(r.in)), r.kssm);
  }
}

}  // namespace
}  // namespace hwr
