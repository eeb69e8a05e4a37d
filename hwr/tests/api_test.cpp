// The KHWR* interface: its edge cases and error codes.
#include <string.h>

#include <vector>

#include "engine_fixture.h"

using namespace hwr;

namespace {

class ApiTest : public EngineTest {};

TEST_F(ApiTest, SecondCreateKeepsInkAreaAndAttribute) {
  CreateWith(0, 0, 0xC, 5);
  // All values differ from the defaults that KHWRCreate sets (rate 40, area 0 to 100), so a second
  // create that reset them would show in the checks below.
  ASSERT_EQ(KHWRSetWritingArea(10, 20, 300, 400, 50), 0);
  ASSERT_EQ(KHWRAddPoint(7, 8), 0);
  EXPECT_EQ(KHWRCreate(), 0);
  // Starts at -1 so that a count that was never written can't pass for a real one.
  int n = -1;
  EXPECT_EQ(KHWRGetInkCount(&n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(_rtWritingArea.left, 10);
  EXPECT_EQ(_rtWritingArea.bottom, 400);
  EXPECT_EQ(_sizeRate, 50);
  // The attribute keeps the address of the caller's variable, not its value. That is how a later
  // change to cands_ reaches the engine, and why the variable must live as long as the attribute
  // is in use.
  EXPECT_EQ(_attribute.pCands, &cands_);
}

TEST_F(ApiTest, CreateSetsDefaults) {
  // The globals are given odd values first, so the checks show that KHWRCreate writes the defaults
  // and doesn't just find them there.
  _sizeRate = 7;
  _rtWritingArea = KRECT{1, 2, 3, 4};
  ASSERT_EQ(KHWRCreate(), 0);
  EXPECT_EQ(_sizeRate, 40);
  EXPECT_EQ(_rtWritingArea.top, 0);
  EXPECT_EQ(_rtWritingArea.left, 0);
  EXPECT_EQ(_rtWritingArea.right, 100);
  EXPECT_EQ(_rtWritingArea.bottom, 100);
  // Until KHWRSetAttribute has been called the attribute is empty, and KHWRecognize on such an
  // engine answers KHWR_ERR_NULL.
  EXPECT_EQ(_attribute.ptype, nullptr);
}

TEST_F(ApiTest, AddPointEdges) {
  struct Case {
    // Coordinates run from 0 to 32767, the top of a signed 16-bit value. Negative ones are refused
    // because they mark stroke ends in the buffer. 65536 + 9 would turn into a valid 9 if it were
    // cut to 16 bits before the check.
    int x, y, expect;
  } cases[] = {
      {0, 0, 0},
      {32767, 32767, 0},
      {70000, 5, KHWR_ERR_RANGE},
      {-1, 0, KHWR_ERR_RANGE},
      {5, -3, KHWR_ERR_RANGE},
      {65536 + 9, 4, KHWR_ERR_RANGE},
      {40000, 1, KHWR_ERR_RANGE},
      {9, 4, 0},
  };
  ASSERT_EQ(KHWRCreate(), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(KHWRAddPoint(c.x, c.y), c.expect);
  }
  int x = 0, y = 0;
  // Refused points take no slot. The accepted ones are (0, 0), (32767, 32767) and (9, 4), so index
  // 2 is the last row of the table.
  ASSERT_EQ(KHWRGetInkPoint(&x, &y, 2), 0);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 4);
}

TEST_F(ApiTest, InkBufferLimits) {
  ASSERT_EQ(KHWRCreate(), 0);
  for (int i = 0; i < kMaxApiPoints; i++) ASSERT_EQ(KHWRAddPoint(i % 100, 1), 0) << i;
  EXPECT_EQ(KHWRAddPoint(1, 1), KHWR_ERR_RANGE);
  // Points stop at kMaxApiPoints, but one more slot is left for a stroke end, so a full buffer can
  // still be closed. The second stroke end no longer fits, and the count stays at kMaxApiPoints +
  // 1.
  EXPECT_EQ(KHWREndStroke(), 0);
  EXPECT_EQ(KHWREndStroke(), KHWR_ERR_RANGE);
  int n = 0;
  ASSERT_EQ(KHWRGetInkCount(&n), 0);
  EXPECT_EQ(n, kMaxApiPoints + 1);
  int x = 0, y = 0;
  ASSERT_EQ(KHWRGetInkPoint(&x, &y, n - 1), 0);
  // A stroke end is stored as the point (-1, 0) and counts as a point in the ink count.
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 0);
}

TEST_F(ApiTest, EndStrokeEdges) {
  EXPECT_EQ(KHWREndStroke(), KHWR_ERR_NO_POINTS);  // no engine, no points
  ASSERT_EQ(KHWRCreate(), 0);
  EXPECT_EQ(KHWREndStroke(), KHWR_ERR_NO_POINTS);
  ASSERT_EQ(KHWRAddPoint(1, 1), 0);
  EXPECT_EQ(KHWREndStroke(), 0);
  EXPECT_EQ(KHWREndStroke(), 0);  // a second stroke end is kept as given
  int n = 0;
  KHWRGetInkCount(&n);
  // One point and two stroke ends. The doubled end stays in the buffer; the ink conversion later
  // makes no empty stroke of it.
  EXPECT_EQ(n, 3);
}

TEST_F(ApiTest, GetInkPointAndCountEdges) {
  ASSERT_EQ(KHWRCreate(), 0);
  int x, y, n;
  EXPECT_EQ(KHWRGetInkCount(nullptr), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRGetInkPoint(nullptr, &y, 0), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRGetInkPoint(&x, nullptr, 0), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRGetInkPoint(&x, &y, 0), KHWR_ERR_RANGE);
  KHWRAddPoint(3, 4);
  // Valid indexes run from 0 to the count minus 1. With a single point stored, both -1 and 1 are
  // out of range, and on empty ink index 0 is as well.
  EXPECT_EQ(KHWRGetInkPoint(&x, &y, -1), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRGetInkPoint(&x, &y, 1), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRGetInkPoint(&x, &y, 0), 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(KHWRInkClear(), 0);
  EXPECT_EQ(KHWRGetInkCount(&n), 0);
  EXPECT_EQ(n, 0);
}

TEST_F(ApiTest, WritingAreaIsStoredEvenWhenTheRateIsRefused) {
  ASSERT_EQ(KHWRCreate(), 0);
  struct Case {
    // Rates from 1 to 99 are accepted. A refused rate leaves the old one in place, so rateAfter is
    // 40 for 0 and for 100.
    int rate, expect, rateAfter;
  } cases[] = {{0, KHWR_ERR_RANGE, 40}, {100, KHWR_ERR_RANGE, 40}, {1, 0, 1}, {99, 0, 99}};
  for (const Case &c : cases) {
    // Set back before each row; otherwise the rate accepted in one row would hide whether the next
    // row changed it.
    _sizeRate = 40;
    EXPECT_EQ(KHWRSetWritingArea(0, 0, 200, 200, c.rate), c.expect) << c.rate;
    EXPECT_EQ(_rtWritingArea.right, 200);
    EXPECT_EQ(_rtWritingArea.bottom, 200);
    EXPECT_EQ(_sizeRate, c.rateAfter);
  }
  KHWRSetWritingArea(70000, 0, 0, 0, 40);
  // The corners are cut to 16 bits without a range check, so 70000 is kept as 70000 - 65536 =
  // 4464.
  EXPECT_EQ(_rtWritingArea.left, static_cast<int16_t>(70000));
}

TEST_F(ApiTest, SetAttributeEdges) {
  ASSERT_EQ(KHWRCreate(), 0);
  int type = 0, cands = 5;
  KHWR_MODE mode[1] = {{0, 0xC}};
  ASSERT_EQ(KHWRSetAttribute(&type, mode, 1, &cands), 0);
  EXPECT_EQ(KHWRSetAttribute(nullptr, mode, 1, &cands), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRSetAttribute(&type, nullptr, 1, &cands), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRSetAttribute(&type, mode, 1, nullptr), KHWR_ERR_NULL);
  EXPECT_EQ(_attribute.nMode, 1);  // unchanged by the refusals above
  EXPECT_EQ(KHWRSetAttribute(&type, mode, 0, &cands), KHWR_ERR_ARGS);
  // In contrast to a null pointer, a count of 0 is stored before the call is refused, so the
  // earlier attribute is no longer intact afterwards.
  EXPECT_EQ(_attribute.nMode, 0);
  EXPECT_EQ(KHWRSetAttribute(&type, mode, -3, &cands), KHWR_ERR_ARGS);
}

TEST_F(ApiTest, RecognizeEdges) {
  uint16_t *result = nullptr;
  ASSERT_EQ(KHWRCreate(), 0);
  EXPECT_EQ(KHWRecognize(&result), KHWR_ERR_NULL);  // no attribute yet
  CreateWith(0, 0, 0xC, 0);
  KHWRAddPoint(1, 1);
  KHWREndStroke();
  // Takes the place of the one-character recogniser and finds nothing, so the outcome doesn't
  // depend on a real model.
  g_recognizers.oneChar = [](VRKRC *, VRKINK *, RCRESULT *r) {
    r->count = 0;
    return 0;
  };
  EXPECT_EQ(KHWRecognize(&result), KHWR_ADAPTER_ERR(1));  // nothing recognised
  // An empty recognition still hands out its result buffer. The error code and the count of 0 tell
  // the caller that there is nothing in it.
  EXPECT_NE(result, nullptr);
  EXPECT_EQ(cands_, 0);
  // Changed through the variable itself, since the attribute holds its address. The same goes for
  // type_ below.
  cands_ = -1;
  EXPECT_EQ(KHWRecognize(&result), KHWR_ERR_RANGE);
  EXPECT_EQ(result, nullptr);  // the last result was freed and forgotten
  cands_ = 3;
  type_ = 2;
  EXPECT_EQ(KHWRecognize(&result), KHWR_ERR_ARGS);
  type_ = 0;
  // Written straight into the attribute to get a mode count of 0 while the pointers stay valid.
  _attribute.nMode = 0;
  EXPECT_EQ(KHWRecognize(&result), KHWR_ERR_ARGS);
}

TEST_F(ApiTest, RecognizeWithoutPointsAnswersTheAdapterCode) {
  CreateWith(0, 0, 0xC, 3);
  uint16_t *result = nullptr;
  // Missing ink is reported with the adapter's code 5, not with one of the KHWR_ERR codes of the
  // interface, and the count asked for is set to 0.
  EXPECT_EQ(KHWRecognize(&result), KHWR_ADAPTER_ERR(5));
  EXPECT_EQ(cands_, 0);
}

TEST_F(ApiTest, CloseForgetsWhatItFreed) {
  CreateWith(0, 0, 0xC, 3);
  uint16_t set[] = {'a', 'b'};
  // Both user sets, the ink buffer and a result are allocated before the close, so that the live
  // count of 0 further down covers each of them.
  ASSERT_EQ(KHWRSetUserCharSet(set, 2), 0);
  ASSERT_EQ(KHWRSetUserVowelCharSet(set, 2), 0);
  KHWRAddPoint(1, 1);
  KHWREndStroke();
  uint16_t *result = nullptr;
  KHWRecognize(&result);
  EXPECT_EQ(KHWRClose(), 0);
  EXPECT_EQ(_pInkBuff, nullptr);
  EXPECT_EQ(_pwResult, nullptr);
  EXPECT_EQ(_pwUserCharSet, nullptr);
  EXPECT_EQ(_nUserCharSet, 0);
  EXPECT_EQ(_nUserVowelCharSet, 0);
  EXPECT_EQ(vrkAllocLive(), 0);
  // Calls after close touch nothing that was freed.
  int x, y;
  EXPECT_EQ(KHWRAddPoint(1, 1), KHWR_ERR_MEMORY);
  EXPECT_EQ(KHWREndStroke(), KHWR_ERR_NO_POINTS);
  EXPECT_EQ(KHWRGetInkPoint(&x, &y, 0), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRInkClear(), KHWR_ERR_NULL);
  // After a close this is the same answer as for an open engine without ink.
  EXPECT_EQ(KHWRecognize(&result), KHWR_ADAPTER_ERR(5));
  // Closing an engine that is already closed succeeds.
  EXPECT_EQ(KHWRClose(), 0);
}

TEST_F(ApiTest, SetInkBuffIsBounded) {
  ASSERT_EQ(KHWRCreate(), 0);
  std::vector<KHWR_POINT> pts(kInkBuffPoints, KHWR_POINT{5, 6});
  EXPECT_EQ(KHWRSetInkBuff(nullptr, 3), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRSetInkBuff(pts.data(), -1), KHWR_ERR_RANGE);
  // The largest accepted count is one below the size of the buffer: kInkBuffPoints is refused and
  // kInkBuffPoints - 1 fits. A count of 0 is valid too.
  EXPECT_EQ(KHWRSetInkBuff(pts.data(), kInkBuffPoints), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRSetInkBuff(pts.data(), kInkBuffPoints - 1), 0);
  int n = 0;
  KHWRGetInkCount(&n);
  EXPECT_EQ(n, kInkBuffPoints - 1);
  EXPECT_EQ(KHWRSetInkBuff(pts.data(), 0), 0);
}

TEST_F(ApiTest, LangModelAndDictionary) {
  ASSERT_EQ(KHWRCreate(), 0);
  char good[24] = "KHWR-model";
  // Differs from the good header in its second letter. The model loader refuses it, whereas the
  // dictionary loader accepts both headers and records the difference in _bIsKDF.
  char bad[24] = "KDWR-model";
  EXPECT_EQ(KHWRLoadLangModel(nullptr), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRLoadLangModel(bad), KHWR_ERR_LANG_MODEL);
  EXPECT_EQ(KHWRLoadLangModel(good), 0);
  EXPECT_EQ(KHWRLoadDict(nullptr, good), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRLoadDict(bad, nullptr), 0);
  EXPECT_EQ(_bIsKDF, 1);
  // The engine keeps the caller's pointer to the dictionary, so the data must stay valid for as
  // long as it is loaded.
  EXPECT_EQ(_pMainDict, bad);
  EXPECT_EQ(KHWRLoadDict(good, nullptr), 0);
  EXPECT_EQ(_bIsKDF, 0);
  EXPECT_EQ(IsKDF(nullptr), 0);
}

TEST_F(ApiTest, RevisionAndResInfo) {
  char *text = nullptr;
  EXPECT_EQ(KHWRGetRevision(&text), 0);
  EXPECT_STREQ(text, "KHWR ver3.30.358");
  EXPECT_EQ(KHWRGetRevision(nullptr), KHWR_ERR_NULL);

  struct Case {
    int type;
    // Number of non-zero codes written from index 2 on. Type 0 reports how many there are, up to
    // 18, so 25 still gives 18. Type 1 leaves the count alone, which the start value of -7 makes
    // visible.
    int nonZeroFrom2;
    int expect;
  } cases[] = {{0, 0, 0}, {0, 5, 5}, {0, 18, 18}, {0, 25, 18}, {1, 5, -7}};
  for (const Case &c : cases) {
    uint16_t codes[30] = {};
    for (int i = 0; i < c.nonZeroFrom2 && 2 + i < 30; i++) codes[2 + i] = 'a';
    int count = -7;
    EXPECT_EQ(KHWRGetResInfo(c.type, codes, &count), 0);
    EXPECT_EQ(count, c.expect) << c.type << " " << c.nonZeroFrom2;
  }
}

TEST_F(ApiTest, ParametersAndUnistrokeState) {
  CreateWith(0, 0, 0xC, 3);
  // Parameter 7 is passed as a 16-bit value, while 27 and 8 below are passed as int. The pointer
  // has no type of its own, so the caller must match the width.
  int16_t rotate = 1;
  EXPECT_EQ(KHWRSetParam(7, &rotate), 0);
  EXPECT_EQ(_bIsRotate, 1);
  // A null value is accepted for parameter 7 but refused with code 2 for parameter 27.
  EXPECT_EQ(KHWRSetParam(7, nullptr), 0);
  int state = 42, back = 0;
  EXPECT_EQ(KHWRSetParam(27, &state), 0);
  EXPECT_EQ(KHWRGetParam(27, &back), 0);
  EXPECT_EQ(back, 42);
  EXPECT_EQ(KHWRSetParam(27, nullptr), KHWR_ADAPTER_ERR(2));
  int level = 9;
  EXPECT_EQ(KHWRSetParam(8, &level), 0);
  // A level of 9 is answered with 0 like a good one, but the log level afterwards is 0, so the
  // return value doesn't show whether the level was taken.
  EXPECT_EQ(KLogGetLevel(), 0);
  level = 4;
  EXPECT_EQ(KHWRSetParam(8, &level), 0);
  EXPECT_EQ(KLogGetLevel(), 4);
  EXPECT_EQ(KHWRSetParam(99, &level), 0);
}

TEST_F(ApiTest, UserSetsAreChecked) {
  CreateWith(0, 0, 0xC, 3);
  std::vector<uint16_t> codes(60, 'a');
  // The character set takes at most 50 codes. The vowel set has a different limit and accepts all
  // 60 further down.
  EXPECT_EQ(KHWRSetUserCharSet(codes.data(), 51), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRSetUserCharSet(codes.data(), -1), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRSetUserCharSet(nullptr, 3), KHWR_ERR_NULL);
  EXPECT_EQ(KHWRSetUserCharSet(codes.data(), 50), 0);
  EXPECT_EQ(_nUserCharSet, 50);
  // A count of 0 is a valid request and leaves the set empty.
  EXPECT_EQ(KHWRSetUserCharSet(codes.data(), 0), 0);
  EXPECT_EQ(_nUserCharSet, 0);
  EXPECT_EQ(KHWRSetUserVowelCharSet(codes.data(), 60), 0);
  EXPECT_EQ(_nUserVowelCharSet, 60);
  EXPECT_EQ(KHWRSetUserVowelCharSet(codes.data(), -2), KHWR_ERR_RANGE);
  EXPECT_EQ(KHWRFreeUserVowelCharSet(), 0);
  EXPECT_EQ(_pwUserVowelCharSet, nullptr);
}

TEST_F(ApiTest, FixedAnswers) {
  int a = 5, b = 6;
  // Both outputs start out non-zero, so the checks show that the call really writes 0 to them.
  EXPECT_EQ(KHWRSaveUADB(&a, &b), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(KHWRLoadUADB(nullptr), 1);
  EXPECT_EQ(KHWRConfirmCand(3), 1);
  EXPECT_EQ(vrkSetDBFile(), 1);
  EXPECT_EQ(KHWRStoreUserModel(&a, nullptr), nullptr);
  EXPECT_EQ(KHWRegisterCallback(nullptr), 0);
}

// Every allocation of a call fails in turn; the call reports 3 and leaves
// nothing behind.
TEST_F(ApiTest, AllocationFailures) {
  // Arms the failure of the next allocation. It hits once: the CreateWith below succeeds without a
  // reset, so the failure has to be armed again before each call under test.
  vrkAllocFailAt(1);
  EXPECT_EQ(KHWRCreate(), KHWR_ERR_MEMORY);
  EXPECT_EQ(_pInkBuff, nullptr);
  CreateWith(0, 0, 0xC, 3);
  uint16_t codes[2] = {'a', 'b'};
  vrkAllocFailAt(1);
  EXPECT_EQ(KHWRSetUserCharSet(codes, 2), KHWR_ERR_MEMORY);
  KHWRAddPoint(1, 1);
  KHWREndStroke();
  uint16_t *result = nullptr;
  vrkAllocFailAt(1);
  EXPECT_EQ(KHWRecognize(&result), KHWR_ERR_MEMORY);
  EXPECT_EQ(result, nullptr);
}

}  // namespace
