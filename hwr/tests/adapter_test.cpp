// The adapter: attribute lists to modes and masks, ink conversion, and the
// packing of results through a stand-in recogniser.
#include <vector>

#include "engine_fixture.h"
#include "hwr/matching.h"

using namespace hwr;

namespace {

// What the stand-in recognisers saw and what they answer.
struct StandIn {
  // The context and the ink are copied at each call, so a test can still read what the adapter
  // passed after the call has returned.
  VRKRC ctx;
  VRKINK ink;
  int calls;
  int answer;
  RCRESULT one;
  std::vector<RCRESULT> positions;
};
StandIn g_standIn;

int StandInOneChar(VRKRC *ctx, VRKINK *ink, RCRESULT *result) {
  g_standIn.calls++;
  g_standIn.ctx = *ctx;
  g_standIn.ink = *ink;
  *result = g_standIn.one;
  return g_standIn.answer;
}

// Copies the prepared positions into the caller's array and stops at maxPositions, so a long
// prepared list can't run past the work array. The returned count is therefore the copied one, not
// the size of the prepared list.
int StandInSentence(VRKRC *ctx, VRKINK *ink, RCRESULT *results, int maxPositions) {
  g_standIn.calls++;
  g_standIn.ctx = *ctx;
  g_standIn.ink = *ink;
  int n = 0;
  for (const RCRESULT &r : g_standIn.positions) {
    if (n == maxPositions) break;
    results[n++] = r;
  }
  return g_standIn.answer >= 0 ? n : g_standIn.answer;
}

// Builds a candidate list in rank order with distances rising by 10: List({'a', 'd', 'o'}) gives
// distances 0, 10 and 20 and a count of 3. The codes are not checked against the size of cand, so
// a list must fit it.
RCRESULT List(std::initializer_list<uint16_t> codes) {
  RCRESULT r{};
  for (uint16_t c : codes) {
    r.cand[r.count].code = c;
    r.cand[r.count].dist = static_cast<int16_t>(10 * r.count);
    r.count++;
  }
  return r;
}

class AdapterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fresh record keeps calls, lists and ink from leaking between tests. Its answer would be 0,
    // which the one-character path reports as nothing recognised, so the next line makes success
    // the default.
    g_standIn = StandIn{};
    g_standIn.answer = 1;
    g_recognizers = Recognizers{StandInOneChar, StandInSentence};
  }

  void WriteTwoStrokes() {
    AddStroke({{10, 10}, {20, 20}});
    AddStroke({{30, 30}});
  }

  // Runs a recognition and unpacks the result buffer by the layout of the current type. A null
  // result gives an empty vector. cands_ has to be read after the call, because the adapter
  // overwrites the number asked for with the number delivered.
  std::vector<uint16_t> Recognize(int expectRc) {
    uint16_t *result = nullptr;
    EXPECT_EQ(KHWRecognize(&result), expectRc);
    std::vector<uint16_t> out;
    if (result == nullptr) return out;
    // Type 0 packs two halfwords for a candidate, the code and a second one, so 3 delivered
    // candidates are 6 halfwords.
    const int halfwords = type_ == 0 ? 2 * cands_ : 0;
    if (type_ == 0) {
      out.assign(result, result + halfwords);
    } else {
      // Sentence results are zero-terminated strings laid end to end. pos runs on from one string
      // to the next, and the terminator is copied too, so the expected vectors show where each
      // string ends.
      for (int i = 0, pos = 0; i < cands_; i++) {
        do out.push_back(result[pos]);
        while (result[pos++] != 0);
      }
    }
    return out;
  }
};

TEST_F(AdapterTest, ModeConversionTable) {
  struct Case {
    std::vector<KHWR_MODE> modes;
    // recMode has bit 0x8 set in all rows; 0x4 and 0x8 in a request add 0x40 and 0x80, so 0x4 |
    // 0x8 gives 0xC8. Languages 1 and 15 map to bits 0 and 14 of latin, but 16 maps to bit 16,
    // skipping bit 15. From 32 on the bits count from 0 in euro: 34 gives 0x4.
    uint32_t recMode, option, latin, euro;
  } cases[] = {
      {{{0, 0x4 | 0x8}}, 0xC8, 0, 0, 0},
      {{{1, 0x8}}, 0x88, 0, 0x1, 0},
      {{{15, 0x8}}, 0x88, 0, 0x4000, 0},
      {{{16, 0x8}}, 0x88, 0, 0x10000, 0},
      {{{30, 0x4}}, 0x48, 0, 0x40000000, 0},
      {{{31, 0x8}}, 0x88, 0, 0x7FFFFFFF, 0},
      {{{32, 0x8}}, 0x88, 0, 0, 0x1},
      {{{53, 0x8}}, 0x88, 0, 0, 0x200000},
      {{{54, 0x4}}, 0x48, 0, 0, 0x7FFFFFFF},
      {{{1, 0x8}, {34, 0x4}}, 0xC8, 0, 0x1, 0x4},
      {{{55, 0x4}}, 0x48, 0, 0, 0},
      {{{101, 0x200 | 0x10}}, 0x400018, 0, 0, 0},
      {{{101, 0x100 | 0x20}}, 0x800028, 0, 0, 0},
      {{{101, 0x80000}}, 0x20000018, 0, 0, 0},
      {{{101, 0x400 | 0x1000 | 0x800}}, 0x11000009, 0, 0, 0},
      {{{127, 0}, {130, 0}}, 0x508, 0, 0, 0},
      {{{112, 0}}, 0x80008, 0, 0, 0},
      {{{116, 0}}, 0x200008, 0, 0, 0},
      {{{115, 0}}, 0x40008, 0, 0, 0},
      {{{118, 0}}, 0x4008, 0, 0, 0},
      {{{119, 0}}, 0x8208, 0, 0, 0},
      {{{122, 0}}, 0x8, 0x4, 0, 0},
      {{{129, 0}}, 0x20008, 0, 0, 0},
      {{{131, 0x40000}}, 0x8, 0x2, 0, 0},
      {{{131, 0}}, 0x2000008, 0, 0, 0},
      {{{132, 0}}, 0x208, 0, 0, 0},
      {{{133, 0}}, 0x808, 0, 0, 0},
      {{{134, 0}}, 0x8, 0x1, 0, 0},
      {{{136, 0}}, 0x4308, 0, 0, 0},
      {{{137, 0}}, 0x100008, 0, 0, 0},
      {{{138, 0}}, 0x10008, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // The rows share the global context. A row such as language 55, which expects latin 0 right
    // after a row that left 0x1, also shows that the fields start afresh with each conversion
    // instead of adding up.
    SCOPED_TRACE(testing::Message() << "first lang " << c.modes[0].lang);
    uint32_t mode = 0;
    ASSERT_EQ(MSetRecogMode(c.modes.data(), static_cast<int>(c.modes.size())), 0);
    ASSERT_EQ(ConvertTambaMode(c.modes.data(), &mode, static_cast<int>(c.modes.size())), 0);
    EXPECT_EQ(mode, c.recMode);
    EXPECT_EQ(_recomode, c.recMode);
    EXPECT_EQ(_vrkRC.recMode, c.recMode);
    EXPECT_EQ(_vrkRC.option, c.option);
    EXPECT_EQ(_vrkRC.latinLang, c.latin);
    EXPECT_EQ(_vrkRC.euroLang, c.euro);
  }
  KHWR_MODE one{0, 0};
  // A null list is refused with code 2 even though its count is 1, and an empty list with code 6
  // even though its pointer is good.
  EXPECT_EQ(MSetRecogMode(nullptr, 1), KHWR_ADAPTER_ERR(2));
  EXPECT_EQ(MSetRecogMode(&one, 0), KHWR_ADAPTER_ERR(6));
}

TEST_F(AdapterTest, EngineKindTable) {
  struct Case {
    int type;
    std::vector<KHWR_MODE> modes;
    int kind;
  } cases[] = {
      {0, {{127, 0}, {130, 0}}, 1}, {0, {{0, 0xC}}, 1},           {0, {{120, 0}}, 2},
      {0, {{126, 0}, {130, 0}}, 2}, {0, {{127, 0}, {121, 0}}, 2},  // 3 with 127: bit 1 toggled
      {0, {{122, 0}}, 2},           {1, {{122, 0}}, 1},           {1, {{0, 0x80}}, 4},
      {1, {{127, 0x80}}, 5 ^ 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GetEngineType(&c.type, c.modes.data(), static_cast<int>(c.modes.size())), c.kind)
        << c.modes[0].lang;
  }
  int type = 0;
  // With a count of 0 the null list does no harm and the answer is the plain kind 1. A null list
  // with a count of 2 gives 3, a kind that no row above produces.
  EXPECT_EQ(GetEngineType(&type, nullptr, 0), 1);
  EXPECT_EQ(GetEngineType(&type, nullptr, 2), 3);
}

// A kind 2 setup succeeds without calling a recogniser: the three candidates asked for come back
// as three zero pairs, and cands_ stays 3.
TEST_F(AdapterTest, OtherEngineKindsAnswerEmpty) {
  CreateWith(0, 120, 0, 3);
  EXPECT_EQ(KHWREngineType(), 2);
  AddStroke({{1, 1}});
  EXPECT_EQ(Recognize(0), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cands_, 3);
  EXPECT_EQ(g_standIn.calls, 0);
}

// The delivered number is the smaller of the number asked for and the length of the list. Each
// code is followed by a zero halfword, so asking for 2 out of three candidates gives a, 0, d, 0.
TEST_F(AdapterTest, OneCharacterPacking) {
  struct Case {
    int asked;
    RCRESULT list;
    std::vector<uint16_t> packed;
    int delivered;
  } cases[] = {
      {5, List({'a', 'd', 'o'}), {'a', 0, 'd', 0, 'o', 0}, 3},
      {2, List({'a', 'd', 'o'}), {'a', 0, 'd', 0}, 2},
      {0, List({'a', 'd', 'o'}), {}, 0},
  };
  for (const Case &c : cases) {
    CreateWith(0, 0, 0xC, c.asked);
    WriteTwoStrokes();
    g_standIn.one = c.list;
    const int asked = c.asked;
    EXPECT_EQ(Recognize(0), std::vector<uint16_t>(c.packed.begin(), c.packed.end())) << asked;
    EXPECT_EQ(cands_, c.delivered);
    // The recogniser is told the number asked for, not the number delivered. In the last row the
    // record still holds 2 from the row before, so a 0 here shows that the recogniser runs even
    // when no candidates are wanted.
    EXPECT_EQ(g_standIn.ctx.nCand, asked);
    // KHWRCreate on an open engine keeps the ink it has, so without this close the strokes of one
    // row would still be there in the next.
    KHWRClose();
  }
}

TEST_F(AdapterTest, OneCharacterListIsCutAndGestureCodeTranslated) {
  CreateWith(0, 127, 0, 30);
  WriteTwoStrokes();
  g_standIn.one = List({1, 'b'});
  // Only the count is raised; the entries after the second keep code 0. With 30 asked for and 25
  // reported, the cut to 20 must come from the adapter's own limit.
  g_standIn.one.count = 25;
  std::vector<uint16_t> got = Recognize(0);
  EXPECT_EQ(cands_, 20);
  // The recogniser's code 1 reaches the caller as 16. The second candidate sits at index 2,
  // because each one takes two halfwords.
  EXPECT_EQ(got[0], 16);
  EXPECT_EQ(got[2], 'b');
}

TEST_F(AdapterTest, NothingRecognisedDeliversNothing) {
  CreateWith(0, 0, 0xC, 4);
  WriteTwoStrokes();
  g_standIn.answer = 0;
  Recognize(KHWR_ADAPTER_ERR(1));
  EXPECT_EQ(cands_, 0);
}

// String k is made of candidate k from each position: c, a, t and then e, o, f. The last position
// has just two candidates, so 2 strings are delivered although 5 were asked for.
TEST_F(AdapterTest, SentencePacking) {
  CreateWith(1, 0, 0xC, 5);
  WriteTwoStrokes();
  g_standIn.positions = {List({'c', 'e', 'o'}), List({'a', 'o', 'u', 'd', 'q'}), List({'t', 'f'})};
  EXPECT_EQ(Recognize(0), (std::vector<uint16_t>{'c', 'a', 't', 0, 'e', 'o', 'f', 0}));
  EXPECT_EQ(cands_, 2);
}

TEST_F(AdapterTest, SentenceStringStopsAtAMissingCode) {
  CreateWith(1, 0, 0xC, 2);
  WriteTwoStrokes();
  // The count here is 2 although the second code is 0, so it is the zero code that ends the second
  // string. That string stays "x", and the y of the next position is not appended after the gap.
  RCRESULT gap = List({'b', 0});
  g_standIn.positions = {List({'a', 'x'}), gap, List({'c', 'y'})};
  EXPECT_EQ(Recognize(0), (std::vector<uint16_t>{'a', 'b', 'c', 0, 'x', 0}));
}

TEST_F(AdapterTest, SentenceEdges) {
  CreateWith(1, 0, 0xC, 0);
  WriteTwoStrokes();
  // Unlike the one-character path, a sentence request for 0 candidates is refused with code 4
  // before the recogniser is called.
  Recognize(KHWR_ADAPTER_ERR(4));
  EXPECT_EQ(cands_, 0);
  EXPECT_EQ(g_standIn.calls, 0);

  // The attribute holds the address of cands_, so a plain assignment changes the next request.
  // Each recognition overwrites it, which is why it is set again before the later steps; a
  // leftover 0 would end in code 4.
  cands_ = 40;
  RCRESULT wide{};
  for (int i = 0; i < kMaxCands; i++) wide.cand[i].code = static_cast<uint16_t>('A' + i);
  wide.count = kMaxCands;
  g_standIn.positions = {wide};
  std::vector<uint16_t> got = Recognize(0);
  EXPECT_EQ(cands_, 20);
  // 20 strings of one character, each with its terminator, make 40 halfwords.
  EXPECT_EQ(got.size(), 40u);

  // A sentence that finds nothing delivers nothing.
  cands_ = 5;
  g_standIn.positions.clear();
  EXPECT_TRUE(Recognize(0).empty());
  EXPECT_EQ(cands_, 0);

  cands_ = 5;
  g_standIn.answer = -3;  // a misbehaving recogniser
  EXPECT_TRUE(Recognize(0).empty());
  EXPECT_EQ(cands_, 0);
}

TEST_F(AdapterTest, SentenceGestureAndLanguage22) {
  cands_ = 3;
  ASSERT_EQ(KHWRCreate(), 0);
  type_ = 1;
  mode_[0] = KHWR_MODE{127, 0};
  mode_[1] = KHWR_MODE{22, 0x8};
  ASSERT_EQ(KHWRSetAttribute(&type_, mode_, 2, &cands_), 0);
  WriteTwoStrokes();
  // With the gesture code 1 on top, the result is the single string 16, and the l and i behind it
  // are dropped although 3 candidates were asked for.
  g_standIn.positions = {List({1, 'l', 'i'})};
  EXPECT_EQ(Recognize(0), (std::vector<uint16_t>{16, 0}));
  // 0x200000 is bit 21, while languages 16 and 30 in the conversion table sit at the bit of their
  // own number.
  EXPECT_EQ(g_standIn.ctx.latinLang, 0x200000u);
  EXPECT_EQ(_vrkRC.latinLang, 0x200000u);  // the change stays
}

TEST_F(AdapterTest, SentenceWorkArrayAllocationFails) {
  CreateWith(1, 0, 0xC, 2);
  WriteTwoStrokes();
  uint16_t *result = nullptr;
  // The countdown is armed right before the recognition, so the allocations made while setting up
  // the engine and the ink are not counted.
  vrkAllocFailAt(2);  // the result buffer, then the work array
  EXPECT_EQ(KHWRecognize(&result), KHWR_ADAPTER_ERR(3));
  EXPECT_EQ(cands_, 0);
}

TEST_F(AdapterTest, InkConversion) {
  struct Case {
    std::vector<KHWR_POINT> api;
    // Expected stroke starts, with one closing entry that equals the point count: {0, 2} is a
    // single stroke of points 0 and 1. A leading or doubled stroke end adds no empty stroke, and
    // points after the last stroke end are not counted, so {1, 1}, {2, 2} without an end gives 0
    // strokes and 0 points.
    std::vector<int16_t> starts;
    int points;
  } cases[] = {
      {{{-1, 0}, {1, 1}, {2, 2}, {-1, 0}}, {0, 2}, 2},
      {{{1, 1}, {-1, 0}, {-1, 0}, {3, 3}, {-1, 0}}, {0, 1, 2}, 2},
      {{{1, 1}, {-1, 0}, {3, 3}}, {0, 1}, 1},
      {{{1, 1}, {2, 2}}, {0}, 0},
  };
  for (const Case &c : cases) {
    std::vector<KHWR_POINT> api = c.api;
    // The point (-1, -1) ends the whole ink, while (-1, 0) ends a stroke. The converter gets no
    // length, so this terminator has to be present.
    api.push_back(KHWR_POINT{-1, -1});
    VRKINK ink{};
    ConvertInkToVrkInk(api.data(), &ink);
    ASSERT_EQ(ink.nStroke, static_cast<int>(c.starts.size()) - 1);
    EXPECT_EQ(ink.nPoint, c.points);
    for (size_t k = 0; k < c.starts.size(); k++) EXPECT_EQ(ink.strokeStart[k], c.starts[k]) << k;
  }
}

TEST_F(AdapterTest, InkConversionLimits) {
  std::vector<KHWR_POINT> api;
  for (int s = 0; s < 120; s++) {
    api.push_back(KHWR_POINT{static_cast<int16_t>(s), 1});
    api.push_back(KHWR_POINT{-1, 0});
  }
  api.push_back(KHWR_POINT{-1, -1});
  VRKINK ink{};
  ConvertInkToVrkInk(api.data(), &ink);
  // Of 120 strokes with one point each, the first 98 fit, and the points of the rest are dropped
  // with them.
  EXPECT_EQ(ink.nStroke, 98);
  EXPECT_EQ(ink.nPoint, 98);

  // One stroke of 2598 points, followed by its stroke end and the end of the ink in the last two
  // slots.
  api.assign(2600, KHWR_POINT{4, 4});
  api[2598] = KHWR_POINT{-1, 0};
  api[2599] = KHWR_POINT{-1, -1};
  ink = VRKINK{};
  ConvertInkToVrkInk(api.data(), &ink);
  EXPECT_EQ(ink.nStroke, 1);
  EXPECT_EQ(ink.nPoint, kMaxInkPoints);  // points beyond the engine ink are dropped
}

TEST_F(AdapterTest, RecognitionSeesTheConvertedInkAndMode) {
  CreateWith(0, 0, 0x4, 1);
  // A stroke end before the first point is refused, so the ink still converts to the two strokes
  // written next.
  KHWREndStroke();
  WriteTwoStrokes();
  g_standIn.one = List({'A'});
  Recognize(0);
  EXPECT_EQ(g_standIn.ink.nStroke, 2);
  EXPECT_EQ(g_standIn.ink.nPoint, 3);
  // The strokes lie one after the other in a single point array, so index 2 is the lone point of
  // the second stroke.
  EXPECT_EQ(g_standIn.ink.points[2].x, 30);
  EXPECT_EQ(g_standIn.ctx.recMode, 0x48u);
  EXPECT_EQ(vrkGetRecogMode(), 0x48u);
}

TEST_F(AdapterTest, UserCharSetMapsLatin1Symbols) {
  // The codes above 0xFF are replaced by values from 128 to 159, and the blank becomes 143, while
  // a plain letter passes unchanged. The vowel set further down gets no such mapping and keeps
  // 0x20AC.
  const uint16_t codes[] = {0x20AC, 'a', 0x0020, 0x0178, 0x2116};
  ASSERT_EQ(MSetUserCharSet(codes, 5), 0);
  ASSERT_EQ(_nUserCharSet, 5);
  EXPECT_EQ(_pwUserCharSet[0], 128);
  EXPECT_EQ(_pwUserCharSet[1], 'a');
  EXPECT_EQ(_pwUserCharSet[2], 143);  // the first of the blank entries
  EXPECT_EQ(_pwUserCharSet[3], 159);
  EXPECT_EQ(_pwUserCharSet[4], 142);
  MFreeUserCharSet();
  const uint16_t vowels[] = {0x20AC};
  ASSERT_EQ(MSetUserVowelCharSet(vowels, 1), 0);
  EXPECT_EQ(_pwUserVowelCharSet[0], 0x20AC);
  MFreeUserVowelCharSet();
}

TEST_F(AdapterTest, PostSingleRecognition) {
  struct Case {
    int kind;
    RCRESULT list;
    // Replaces the distance of the first candidate. The kind 2 row at 399 is written and the kind
    // 3 row at 400 is not, while the rows of kinds 1 and 4 are written even at 900. The m row is
    // refused at a distance of 10, so the code matters as well.
    int16_t dist0;
    int written;
  } cases[] = {
      {1, List({'x', 'y'}), 900, 2}, {2, List({'x', 'y'}), 399, 2}, {3, List({'x'}), 400, 0},
      {2, List({'m', 'n'}), 10, 0},  {4, List({'.'}), 900, 1},
  };
  for (const Case &c : cases) {
    g_standIn.one = c.list;
    g_standIn.one.cand[0].dist = c.dist0;
    uint16_t out[8] = {};
    int count = 3;
    EXPECT_EQ(PostSingleRecoByTamba(out, nullptr, &count, c.kind, &_vrkInk), 0);
    // When nothing is written the count keeps its incoming 3; otherwise it becomes the number of
    // codes written. The return value is 0 in both cases, so it can't tell them apart.
    EXPECT_EQ(count, c.written == 0 ? 3 : c.written) << c.kind;
    EXPECT_EQ(out[0], c.written ? c.list.cand[0].code : 0);
  }
  int count = 1;
  EXPECT_EQ(PostSingleRecoByTamba(nullptr, nullptr, &count, 1, &_vrkInk), KHWR_ADAPTER_ERR(2));
}

TEST_F(AdapterTest, RotatePoint) {
  struct Case {
    // Quarter turns inside an area 10 wide and 20 high. For (3, 4) one turn gives (16, 3), two
    // give (7, 16) and three give (4, 7). The return value is 1 when the point was turned; 0 and 4
    // turns leave it alone and answer 0.
    int turns, x, y, ex, ey, ret;
  } cases[] = {{0, 3, 4, 3, 4, 0},
               {1, 3, 4, -4 + 20, 3, 1},
               {2, 3, 4, -3 + 10, -4 + 20, 1},
               {3, 3, 4, 4, -3 + 10, 1},
               {4, 3, 4, 3, 4, 0}};
  for (const Case &c : cases) {
    int x = c.x, y = c.y;
    EXPECT_EQ(RotatePoint(c.turns, 10, 20, &x, &y), c.ret) << c.turns;
    EXPECT_EQ(x, c.ex) << c.turns;
    EXPECT_EQ(y, c.ey) << c.turns;
  }
}

}  // namespace
