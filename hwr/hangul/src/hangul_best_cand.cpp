// The choice between the syllable and the lone-jamo reading of a span of a
// Hangul line: rules on the span's box and strokes reorder either list,
// refuse either reading, and compare the two where they are look-alikes.
#include <stdlib.h>

#include <initializer_list>

#include "hwr/hangul_sentence.h"
#include "hwr/krect.h"
#include "hwr/preprocess.h"

namespace hwr {

namespace {

// Stands in for the distance of an empty reading and bounds a scaled distance before it is
// narrowed to 16 bits.
constexpr int kCap = 30000;

// The strokes of a span, on the line's ink or on its compact copy; reads
// past the last stroke or point see an empty stroke at the origin.
struct Strokes {
  // The points are indexed absolutely while starts begins at the span's first stroke, so stroke 0
  // is the span's own. Entry starts[count] must exist, as it closes the last stroke.
  const KPOINT *points;
  const int16_t *starts;
  int count;
  int total;

  int Size(int k) const {
    if (k < 0 || k >= count) return 0;
    return Max(starts[k + 1] - starts[k], 0);
  }
  KPOINT Point(int k, int p) const {
    if (p < 0 || p >= Size(k)) return KPOINT{0, 0};
    const int at = starts[k] + p;
    return at >= 0 && at < total ? points[at] : KPOINT{0, 0};
  }
  KPOINT First(int k) const { return Point(k, 0); }
  // For an empty stroke this asks for point -1, which Point turns into the origin.
  KPOINT Last(int k) const { return Point(k, Size(k) - 1); }
  // Points [from, to) of stroke k.
  KRECT Box(int k, int from = 0, int to = -1) const {
    if (to < 0) to = Size(k);
    // The inverted start values let the first point set all four sides. If no point was visited,
    // top stays below bottom and the zero box is returned.
    KRECT r{32767, 32767, 0, 0};
    for (int p = Max(from, 0); p < Min(to, Size(k)); p++) {
      const KPOINT q = Point(k, p);
      r.top = static_cast<int16_t>(Min(r.top, q.y));
      r.left = static_cast<int16_t>(Min(r.left, q.x));
      r.right = static_cast<int16_t>(Max(r.right, q.x));
      r.bottom = static_cast<int16_t>(Max(r.bottom, q.y));
    }
    if (r.top > r.bottom) r = KRECT{0, 0, 0, 0};
    return r;
  }
  // Positive when the stroke ends lower than it began, since y grows downward.
  int Fall(int k) const { return Last(k).y - First(k).y; }
  // Point p of all the span's points in order.
  KPOINT Nth(int p) const {
    const int at = starts[0] + p;
    return p >= 0 && at >= 0 && at < total && at < starts[count] ? points[at] : KPOINT{0, 0};
  }
  int Points() const { return count > 0 ? starts[count] - starts[0] : 0; }
};

int W(const KRECT &r) {
  return Width(r);
}
int H(const KRECT &r) {
  return Height(r);
}

int Find(const RCRESULT &l, uint16_t code) {
  for (int k = 0; k < l.count && k < kMaxCands; k++) {
    if (l.cand[k].code == code) return k;
  }
  return -1;
}

// The first entry of code X goes to the top when it is less than twice
// the top distance.
bool Swap(RCRESULT &l, uint16_t code) {
  // The result tells whether the code is in the list, not whether it moved. With a top distance of
  // 20 an entry at 39 moves and one at 40 stays. The old top takes the freed place, so the list is
  // not sorted afterwards.
  const int k = Find(l, code);
  if (k <= 0) return k == 0;
  if (l.cand[k].dist < 2 * l.cand[0].dist) {
    const RCCAND t = l.cand[0];
    l.cand[0] = l.cand[k];
    l.cand[k] = t;
  }
  return true;
}

bool In(uint16_t c, std::initializer_list<char16_t> set) {
  for (char16_t s : set) {
    if (c == s) return true;
  }
  return false;
}

// Unicode initial indices of ㄲ, ㄸ, ㅃ, ㅆ and ㅉ.
bool Doubled(int initial) {
  return initial == 1 || initial == 4 || initial == 8 || initial == 10 || initial == 13;
}

// Row r is the first block and column c the last. An empty cell gives 0, which matches no jamo, so
// rules that depend on a smaller span need its cell filled beforehand.
uint16_t TopOf(const MCELL *cells, int n, int r, int c) {
  const RCRESULT *l = cells[r * n + c].cands;
  return l != nullptr && l->count > 0 ? l->cand[0].code : 0;
}

// Holds references only, so it must not outlive the locals of FindBestCand. Here m counts the
// strokes on the line, while the compact copy has its own count.
struct Spans {
  const Strokes &line;
  const Strokes &ink;
  const KRECT &box;
  int m, w, h;
};

// Jamo order: the first rule whose reading and stroke count match.
void JamoOrder(RCRESULT &J, const Spans &s, int i, int j, bool &rejectJ) {
  const uint16_t J0 = J.cand[0].code;
  const KRECT &box = s.box;
  const KPOINT last = s.line.Last(s.m - 1);
  if (J0 == u'ㅏ' && s.m == 2) {
    // The last stroke ends in the lowest third of the box: with a height of 60, more than 40 below
    // the top.
    if (3 * (last.y - box.top) > 2 * s.h) Swap(J, u'ㅅ');
  } else if (J0 == u'ㅌ') {
    // A last stroke narrower than half the box speaks against ㅌ. The reading is refused only when
    // ㅕ is absent from the list; if present but too distant, ㅌ stays on top.
    if (2 * (last.x - s.line.First(s.m - 1).x) < s.w && !Swap(J, u'ㅕ')) rejectJ = true;
  } else if (J0 == u'ㅟ' && s.m == 3) {
    const KRECT b3 = s.line.Box(2);
    if (H(b3) == s.h && 3 * H(Union(s.line.Box(0), s.line.Box(1))) > 2 * H(b3)) Swap(J, u'ㅠ');
  } else if (J0 == u'ㅗ' && s.m == 2) {
    if (3 * abs(W(s.line.Box(0)) - W(s.line.Box(1))) < s.w) Swap(J, u'ㅋ');
  } else if (J0 == u'ㄱ' && i == j && s.m == 1) {
    // Looks for the nearer of ㄲ and ㅐ as a rival to a one-stroke ㄱ, within twice its distance.
    int k = 1;
    while (k < J.count && J.cand[k].code != u'ㄲ' && J.cand[k].code != u'ㅐ') k++;
    if (k >= J.count || J.cand[k].dist >= 2 * J.cand[0].dist) return;
    const int c = s.line.Size(0);
    int p = 1;
    while (p < c && s.line.Point(0, p).x < box.left + s.w / 2) p++;
    int ymax = -32768;
    for (int q = 0; q < p; q++) ymax = Max(ymax, s.line.Point(0, q).y);
    // The stroke must spend about a fifth of its points before the right half and sink there below
    // 26/56 of the height. A ㄱ that goes down this early gives way to ㅐ, or loses the jamo reading
    // if the rival is ㄲ.
    if (5 * (p + 1) >= c + 1 && 26 * s.h < 56 * (ymax - box.top)) {
      if (J.cand[k].code == u'ㅐ') {
        const RCCAND t = J.cand[0];
        J.cand[0] = J.cand[k];
        J.cand[k] = t;
      } else {
        rejectJ = true;
      }
    }
  }
}

// Syllable order: each rule in turn on the current top.
void SyllableOrder(RCRESULT &S, const Spans &s, const MCELL *cells, int n, int i, int j) {
  if (j == i + 1 && In(S.cand[0].code, {u'라', u'니'}) && TopOf(cells, n, i, i) == u'ㄹ') {
    Swap(S, u'리');
  }
  if (In(S.cand[0].code, {u'기', u'끼'}) && s.m == 2) {
    const int c = s.ink.Size(0);
    // r is the first point that moves right, or the whole length if none does. 에 is tried when
    // that comes after the first seventh: with 28 points, from r = 5 on.
    int r = c < 2 ? 1 : c;
    for (int k = 1; k < c; k++) {
      if (s.ink.Point(0, k).x > s.ink.Point(0, k - 1).x) {
        r = k;
        break;
      }
    }
    if (c < 7 * r) Swap(S, u'에');
  }
  if (In(S.cand[0].code, {u'낍', u'겁'}) && s.m == 7) {
    const KRECT a = s.ink.Box(0), b = s.ink.Box(1);
    const bool swap =
        S.cand[0].code == u'겁' ? H(a) < 4 * H(b) : (2 * H(b) < H(a) || 2 * W(b) < W(a));
    if (swap) Swap(S, u'집');
  }
  if (S.cand[0].code == u'는' && S.count > 1 && S.cand[1].code == u'늘' &&
      2 * S.cand[1].dist < 3 * S.cand[0].dist && s.m == 3) {
    const int c = s.line.Size(2);
    // The first quarter of the third stroke covers at most a fifth of its height, so it starts out
    // flat, as ㄹ does.
    if (H(s.line.Box(2)) >= 5 * H(s.line.Box(2, 0, Max(c / 4, 1)))) Swap(S, u'늘');
  }
}

// kPairs bypasses SyllableRefusal. It is returned when there is no syllable candidate and rejectS
// has already been set.
enum class Next { kSizeTests, kPairs, kNone };

// Refusing the jamo reading; says where the arbitration goes on.
Next JamoRefusal(const RCRESULT &J, int &dJ, bool hasS, const Spans &s, const MCELL *cells, int n,
                 int i, int j, int Z, bool &rejectJ, bool &rejectS) {
  const uint16_t J0 = J.count > 0 ? J.cand[0].code : 0;
  const int w = s.w, h = s.h;
  // Gate for further tests: a distance up to 118, and for consonants a height under 3.1 widths and
  // a width of at least Z / 5.
  if (!(J.count > 0 && dJ <= 118 && (!IsJamoConsonant(J0) || (10 * h < 31 * w && 5 * w >= Z)))) {
    rejectJ = true;
    return Next::kSizeTests;
  }
  const bool wholeWord = i == 0 && j == n - 1;
  if (J0 == u'ㅡ') {
    if (12 * h >= 5 * w) rejectJ = true;
  } else {
    // ㅏ to ㅖ are consecutive codes. These vowels and ㅣ escape the proportion limits only when the
    // span is the whole word; inside a word a narrow upright stroke needs more evidence.
    const bool tallVowel = J0 == u'ㅣ' || (J0 >= u'ㅏ' && J0 <= u'ㅖ');
    if ((!tallVowel || !wholeWord) && (2 * h >= 7 * w || 100 * w < Z || 223 * Z < 100 * w ||
                                       5 * w >= 12 * h || (J0 == u'ㅗ' && 21 * h >= 50 * w))) {
      rejectJ = true;
    }
    // A horizontal gap of 2/7 of the width between the two strokes is too wide for one ㅓ.
    if (J0 == u'ㅓ' && s.m == 2 && 7 * (s.line.First(1).x - s.line.Last(0).x) >= 2 * w) {
      rejectJ = true;
    }
  }
  if (rejectJ) return Next::kSizeTests;
  bool stepF = false;
  if (J0 == u'ㅈ' && J.count >= 2) {
    if (J.cand[1].code == u'ㅏ') {
      if (!(s.ink.Fall(s.ink.count - 1) > 5)) rejectJ = true;
    } else if (s.m == 2 && !(2 * W(s.line.Box(0)) >= w || 4 * H(s.line.Box(1)) >= h)) {
      // A two-stroke ㅈ needs a first stroke of at least half the width or a second of at least a
      // quarter of the height.
      rejectJ = true;
    }
    return Next::kSizeTests;
  }
  if (J0 == u'ㅐ' && s.m == 3) {
    int wide = 0;
    for (int k = 0; k < 3; k++) wide += 2 * W(s.line.Box(k)) > w ? 1 : 0;
    // The first stroke has to fall at least half as far as the third. With ㅂ as runner-up, two
    // strokes wider than half the box also rule ㅐ out.
    if (2 * s.ink.Fall(0) < s.ink.Fall(2) ||
        (J.count > 1 && J.cand[1].code == u'ㅂ' && wide >= 2)) {
      rejectJ = true;
      return Next::kSizeTests;
    }
    stepF = true;
  } else if (In(J0, {u'ㄺ', u'ㄶ', u'ㄵ', u'ㄻ', u'ㄼ', u'ㄽ', u'ㄾ', u'ㄿ', u'ㅀ'}) ||
             (J0 >= 0x3165 && J0 <= 0x3182) ||
             (IsJamoVowel(J0) && !In(J0, {u'ㅗ', u'ㅜ', u'ㅠ', u'ㅡ'}))) {
    stepF = true;
  } else if (J0 == u'ㄲ') {
    const KRECT L = s.ink.Box(s.ink.count - 1), B1 = s.ink.Box(0);
    // The last stroke may not be three times as tall as wide. For two strokes the first must also
    // be broad enough, the gap under 3/10 of the joint width, and the two ends at comparable
    // heights.
    const bool keep =
        H(L) < 3 * W(L) && (s.m != 2 || (100 * H(B1) < 331 * W(B1) &&
                                         10 * (L.left - B1.right) < 3 * (L.right - B1.left) &&
                                         100 * s.ink.Last(0).y >= 56 * s.ink.Last(1).y));
    if (!keep) rejectJ = true;
  } else if (J0 == u'ㄳ' && j == i + 1) {
    // A ㄳ made of two blocks is believed only if the first block alone reads as ㄱ.
    if (TopOf(cells, n, i, i) != u'ㄱ') rejectJ = true;
  } else if (i == j) {
    const KPOINT last = s.line.Last(s.m - 1);
    if (J0 == u'ㅡ') {
      if (!(2 * h < w)) {
        if (hasS) {
          rejectJ = true;
          return Next::kSizeTests;
        }
        dJ = dJ * 37 / 20;
        rejectS = true;
        return Next::kPairs;
      }
    } else if ((J0 == u'ㄴ' || J0 == u'ㄹ') && (9 * h < 5 * w || 9 * w < 5 * h)) {
      if (J0 == u'ㄹ') {
        dJ = 5 * dJ;
      } else if (hasS) {
        rejectJ = true;
        return Next::kSizeTests;
      } else {
        dJ = dJ * 19 / 10;
        rejectS = true;
        return Next::kPairs;
      }
    } else if (J0 == u'ㄹ') {
      // Compares the rightward travel of the middle third of the points with a tenth of the total
      // travel. If the middle does not run back far enough, the distance grows by 2.24.
      const int np = s.ink.Points();
      if (10 * (s.ink.Nth(2 * np / 3).x - s.ink.Nth(np / 3).x) >=
          s.ink.Nth(np - 1).x - s.ink.Nth(0).x) {
        dJ = dJ * 56 / 25;
      } else if (i > 0 && TopOf(cells, n, i - 1, i - 1) == u'ㄹ') {
        const RCRESULT *prev = cells[(i - 1) * n + (i - 1)].cands;
        // A ㄹ narrower than 3/5 of a ㄹ just before it is made five times worse.
        if (5 * w < 3 * (prev->cand[0].right - prev->cand[0].left)) dJ = 5 * dJ;
      }
    } else if (J0 == u'ㄷ') {
      if (2 * (last.x - s.box.left) < w) dJ = dJ * 37 / 20;
    } else if (J0 == u'ㅊ' && s.m == 2) {
      if (3 * h < 5 * (s.line.First(1).y - s.line.Last(0).y)) rejectJ = true;
    }
  }
  // Compound consonants and most vowels rarely stand alone in a line, so they pay 27 percent: 100
  // becomes 127.
  if (stepF) {
    dJ = dJ * 127 / 100;
    if (!hasS) {
      rejectS = true;
      return Next::kPairs;
    }
  }
  return Next::kSizeTests;
}

// Refusing the syllable reading by the span's size and shape.
void SyllableRefusal(const RCRESULT &S, int &dS, const Spans &s, int n, int i, int j, int Z,
                     bool &rejectS) {
  if (S.count <= 0) {
    rejectS = true;
    return;
  }
  const int w = s.w, h = s.h;
  const uint16_t S0 = S.cand[0].code;
  const bool syl = IsSyllable(S0);
  const bool final = syl && SyllableFinal(S0) != 0;
  // Refuses only when the span is small in both directions; enough width or enough height is
  // sufficient to pass.
  if (!(13 * Z < 32 * w || 7 * Z < 32 * h)) {
    rejectS = true;
    return;
  }
  // Absolute width limits against Z come first, then proportions for particular syllables. The
  // tests with n > 1 spare a word of a single block, which has no neighbours it could have been
  // cut from.
  if (12 * Z < 5 * w || 1000 * w < 217 * Z || 5 * w >= 12 * h ||
      (S0 == u'기' && n > 1 && 50 * h >= 209 * w) ||
      (In(S0, {u'라', u'니'}) && n >= 2 && 100 * h >= 269 * w) ||
      (S0 == u'시' && n > 1 && 100 * h >= 261 * w) || (final && 56 * w >= 93 * h) ||
      (S0 == u'기' && n > 1 && s.m == 2 && 55 * s.ink.Fall(0) < 11 * s.ink.Fall(1))) {
    rejectS = true;
    return;
  }
  // Doubled initials are naturally wide and skip the flatness limit. Others need a height of at
  // least 43/90 of the width.
  auto general = [&]() {
    if (!((syl && Doubled(SyllableInitial(S0))) || 90 * h >= 43 * w)) rejectS = true;
  };
  if (S0 == u'디' && s.m == 3 && n > 1) {
    if (!(3 * h < 20 * H(s.line.Box(1)))) rejectS = true;
  } else if (j - i <= 1) {
    if (final) {
      // Vowel index 8 is ㅗ. Its last stroke should be the bar, so one under 63 percent of the
      // width costs a tenth more.
      general();
    } else if (!syl || SyllableVowel(S0) != 8 || 100 * W(s.line.Box(s.m - 1)) >= 63 * w) {
      // accepted
    } else {
      dS = dS * 11 / 10;
    }
  } else if (syl && !final && SyllableVowel(S0) == 2 && dS <= 47) {
    if (!(116 * h >= 53 * w)) rejectS = true;
  } else {
    general();
  }
}

// Pair comparisons of look-alike readings.
void PairRules(const RCRESULT &S, const RCRESULT &J, int dS, int dJ, const Spans &s, bool &rejectJ,
               bool &rejectS) {
  const uint16_t S0 = S.cand[0].code, J0 = J.cand[0].code;
  const int w = s.w, h = s.h, m = s.m;
  const KRECT b1 = s.line.Box(0), b2 = s.line.Box(1);
  auto firstOf = [&](char16_t code) { return Find(S, code); };
  // True means that the case was handled and the chain ends, whether or not the jamo was refused.
  auto stepG = [&]() {
    if (J0 == u'ㅕ' && m == 3) {
      const int k = firstOf(u'의');
      if (k >= 0 && S.cand[k].dist < 2 * dJ && 2 * W(b1) < w) rejectJ = true;
      return true;
    }
    return false;
  };
  auto ratio = [&]() {
    static const struct {
      char16_t j, s;
      int a, b;
    } kRatio[] = {{u'ㄹ', u'로', 100, 129}, {u'ㅌ', u'근', 125, 128}, {u'ㄹ', u'고', 23, 31}};
    for (const auto &r : kRatio) {
      // The jamo loses while dS is below b / a times dJ. For ㄹ against 로 and dJ = 50, a dS up to
      // 64 still wins.
      if (J0 == r.j && S0 == r.s && r.a * dS < r.b * dJ) rejectJ = true;
    }
  };
  auto stepK = [&]() {
    if (J0 == u'ㅗ') {
      if (!In(S0, {u'로', u'모', u'오'})) return;
      if (100 * dS < 117 * dJ) {
        rejectJ = true;
        return;
      }
    }
    ratio();
  };
  auto stepsHtoK = [&]() {
    if (J0 == u'ㄱ' && S0 == u'어') {
      if (m != 1) return stepK();
      const int c = s.line.Size(0);
      // A ㄱ starts with a flat bar, so the first third of the stroke may take up at most a quarter
      // of the height.
      if (!(h >= 4 * H(s.line.Box(0, 0, Max(c / 3, 1))))) rejectJ = true;
      return;
    }
    if (J0 == u'ㄹ' &&
        ((S0 == u'그' && 50 * dS < 69 * dJ) || (In(S0, {u'리', u'래'}) && 20 * dS < 21 * dJ))) {
      rejectJ = true;
      return;
    }
    if (J0 == u'ㄷ' && In(S0, {u'고', u'도'})) {
      if (20 * dS < 27 * dJ) rejectJ = true;
      return;
    }
    if (J0 == u'ㅊ' && m == 1) {
      const int k = firstOf(u'오');
      if (k < 0) return;
      const int c = s.line.Size(0);
      const KRECT q = s.line.Box(0, c - Max(c / 4, 1), c);
      // 오 may stand anywhere in the list. A flat last quarter of the single stroke is read as its
      // closing bar.
      if (S.cand[k].dist < 2 * dJ && 5 * H(q) < h) rejectJ = true;
      return;
    }
    stepK();
  };
  auto stepsGtoK = [&]() {
    if (stepG()) return;
    stepsHtoK();
  };
  auto stepF = [&]() {
    if (S0 == u'으' && J0 == u'ㅗ') {
      if (m != 2) return stepsHtoK();
      // Two strokes that together do not fill the height leave a gap between them, so they cannot
      // be the joined stem and bar of ㅗ.
      if (H(b1) + H(b2) < h && 4 * Min(W(b1), W(b2)) >= w) rejectJ = true;
      return;
    }
    stepsGtoK();
  };
  if (J0 == u'ㄲ' && S0 == u'거' && m == 2 && !(rejectS && rejectJ)) {
    const KRECT i1 = s.ink.Box(0), i2 = s.ink.Box(1);
    // A second stroke that starts in its own lower half favours 거. Failing that, one that ends
    // above the first stroke's bottom favours ㄲ.
    if (2 * (s.ink.First(1).y - i2.top) >= H(i2)) {
      rejectJ = true;
    } else if (i2.bottom < i1.bottom) {
      rejectS = true;
    }
  }
  // The remaining rules can only refuse the jamo, so nothing is left to decide.
  if (rejectJ) return;
  if (S0 == u'국' && J0 == u'ㄹ') {
    if (50 * dS < 67 * dJ) {
      rejectJ = true;
      return;
    }
    return stepsGtoK();
  }
  if (S0 == u'나') {
    if (J0 != u'ㄹ') return stepF();
    if (100 * dS < 137 * dJ) {
      rejectJ = true;
      return;
    }
    return stepsHtoK();
  }
  if (S0 == u'는' && (J0 == u'ㅌ' || J0 == u'ㄹ')) {
    if (100 * dS < 129 * dJ) {
      rejectJ = true;
      return;
    }
    return stepF();
  }
  if (S0 == u'고') {
    if (J0 == u'ㅗ' && m == 2) {
      // A wider stroke that is over a third of the height is no plain bar, which speaks against ㅗ.
      const KRECT &wider = W(b1) >= W(b2) ? b1 : b2;
      if (h < 3 * H(wider)) rejectJ = true;
      return;
    }
    return stepsGtoK();
  }
  stepF();
}

void Take(RCRESULT *out, const RCRESULT &l, int d) {
  *out = l;
  // Only the top entry receives the adjusted distance; those below keep their original ones.
  if (out->count > 0) out->cand[0].dist = static_cast<int16_t>(Min(d, kCap));
}

}  // namespace

// Chooses the reading for blocks i to j. The order matters: both lists are rearranged first, the
// distances are then taken from the new tops, the refusals scale them, and the pair rules and
// final comparison use the scaled values.
void FindBestCand(RCRESULT *out, const KRECT &box, const MCELL *cells, const VRKINK *ink,
                  const int16_t *bounds, const INKC *inkc, const RCRESULT *syllables,
                  const RCRESULT *jamo, int n, int i, int j, int Z) {
  // Working copies, because the reordering must not reach the caller's lists.
  RCRESULT S = *syllables, J = *jamo;
  S.count = static_cast<int16_t>(Min(Max(S.count, 0), kMaxCands));
  J.count = static_cast<int16_t>(Min(Max(J.count, 0), kMaxCands));
  const int m = bounds[j + 1] - bounds[i];
  const Strokes line{ink->points, &ink->strokeStart[bounds[i]], m, kMaxInkPoints};
  const Strokes compact{inkc->points, inkc->strokeStart,
                        Min(Max(inkc->nStroke, 0), kMaxInkCStrokes - 1), kMaxInkCPoints};
  const Spans s{line, compact, box, m, W(box), H(box)};
  // The rules below decompose the top code as a syllable. For other codes the jamo is taken only
  // if its distance is less than half.
  if (S.count > 0 && !IsSyllable(S.cand[0].code)) {
    *out = (J.count > 0 && 2 * J.cand[0].dist < S.cand[0].dist) ? J : S;
    return;
  }
  bool rejectJ = false, rejectS = false;
  if (J.count > 1) JamoOrder(J, s, i, j, rejectJ);
  if (S.count > 1) SyllableOrder(S, s, cells, n, i, j);
  int dJ = J.count > 0 ? J.cand[0].dist : kCap;
  int dS = S.count > 0 ? S.cand[0].dist : kCap;
  Next next = Next::kSizeTests;
  if (!rejectJ) next = JamoRefusal(J, dJ, S.count > 0, s, cells, n, i, j, Z, rejectJ, rejectS);
  if (next == Next::kSizeTests) SyllableRefusal(S, dS, s, n, i, j, Z, rejectS);
  if (S.count > 0 && J.count > 0) {
    PairRules(S, J, dS, dJ, s, rejectJ, rejectS);
    const uint16_t S0 = S.cand[0].code, J0 = J.cand[0].code;
    // Here the jamo may win although it is somewhat worse: with dS = 40 it is preferred up to dJ =
    // 45.
    if (((In(S0, {u'긍', u'능'}) && J0 == u'ㅎ') || (In(S0, {u'긋', u'늣'}) && J0 == u'ㅊ')) &&
        20 * dJ < 23 * dS) {
      rejectS = true;
    }
  }
  if (rejectS) {
    if (rejectJ) {
      *out = J;
      // With both readings refused the count of 0 marks the cell empty, and the large distance
      // keeps it from looking attractive.
      out->count = 0;
      out->cand[0].dist = kCap;
      return;
    }
    Take(out, J, dJ);
    return;
  }
  if (!rejectJ) {
    // The syllable has the advantage, since the jamo needs less than about 0.82 of its distance:
    // 82 against 100 wins, 83 does not.
    bool jamoWins = 609 * dJ < 500 * dS && J.count > 0;
    if (jamoWins && S.count > 0) {
      const uint16_t S0 = S.cand[0].code, J0 = J.cand[0].code;
      // A last stroke that falls 4 units or less may be the vowel's short bar, so the syllable
      // with ㅏ is kept over the compound consonant.
      const bool flat = compact.Fall(compact.count - 1) <= 4;
      if ((J0 == u'ㅄ' && S0 == u'바' && flat) || (J0 == u'ㄳ' && S0 == u'가' && flat) ||
          (J0 == u'ㅁ' && S0 == u'너' && compact.count > 1 &&
           compact.First(1).y - compact.First(0).y > 10)) {
        jamoWins = false;
      }
    }
    if (jamoWins) {
      Take(out, J, dJ);
    } else {
      Take(out, S, dS);
    }
    return;
  }
  Take(out, S, dS);
  // Refusing the jamo does not rescue a poor syllable. At 1.875 times the jamo's distance or more,
  // for example 75 against 40, the result is left empty.
  if (S.count > 0 && J.count > 0 && 64 * dS >= 120 * dJ) out->count = 0;
}

}  // namespace hwr
