// Re-scoring of the multi-block spans of a Hangul word against their
// splits: a wide syllable may be a consonant and a vowel, a doubled
// consonant two consonants; the gaps between the blocks and the shapes of
// the boxes decide how much each reading costs.
#include <stdlib.h>

#include <initializer_list>

#include "hwr/hangul_sentence.h"
#include "hwr/krect.h"

namespace hwr {

namespace {

// Rewrites the best distances in a matrix of cells, where cell (r, c) holds the readings of blocks
// r to c, so that a span can be weighed against its split in two. WORD_MixJasoEmoProcess visits
// spans of two, three, four and then five blocks; the order matters because longer spans use the
// adjusted distances of shorter ones as their halves. The Calc functions derive a span's new
// distance from the halves' sum, the gaps and the box proportions, and some also raise a distance
// of a smaller cell in place.
constexpr int kCap = 30000;
constexpr int kI = 20, kA = 0, kAE = 1, kYA = 2, kO = 8, kWA = 9, kWAE = 10, kOE = 11, kYO = 12,
              kU = 13, kWO = 14, kWE = 15, kWI = 16, kYU = 17, kEU = 18, kUI = 19;
constexpr int kFinalR = 8, kFinalRG = 9;

bool Usable(const MCELL *c) {
  return c != nullptr && c->cands != nullptr && c->cands->count >= 1;
}

uint16_t Code(const MCELL *c) {
  return c->cands->cand[0].code;
}
int Dist(const MCELL *c) {
  return c->cands->cand[0].dist;
}
KRECT Box(const MCELL *c) {
  const RCCAND &k = c->cands->cand[0];
  return KRECT{k.top, k.left, k.right, k.bottom};
}

// Clamps to 0..30000 and writes both copies of the distance, the cell's and its best candidate's;
// the functions here read the latter.
void SetDist(MCELL *c, int d) {
  d = Min(Max(d, 0), kCap);
  c->dist = static_cast<int16_t>(d);
  c->cands->cand[0].dist = static_cast<int16_t>(d);
}

// A distance doubled, 30000 above 15000.
int Doubled(int d) {
  return d > kCap / 2 ? kCap : 2 * d;
}

bool In(uint16_t c, std::initializer_list<char16_t> set) {
  for (char16_t s : set) {
    if (c == s) return true;
  }
  return false;
}

bool Within(const VRKRC *rc, const MCELL *c, int rank) {
  return Dist(c) <= GetValidDistByRank(rc, Code(c), rank);
}

bool OpenSyllable(uint16_t c) {
  return IsSyllable(c) && SyllableFinal(c) == 0;
}

MCELL *At(MCELL *cells, int n, int r, int c) {
  return &cells[r * n + c];
}

// A split with an unreadable half counts as the largest int, so it loses to a readable one.
int Sum(const MCELL *a, const MCELL *b) {
  return Usable(a) && Usable(b) ? Dist(a) + Dist(b) : 0x7FFFFFFF;
}

// The gaps between the neighbouring single blocks of a span from block j
// (count of them, at most 3); pairs without a reading have no box and are
// left out. Returns how many were written.
int NeighbourGaps(MCELL *cells, int n, int j, int count, int *gaps) {
  // A gap is zero or negative when neighbouring boxes touch or overlap. The gaps array needs room
  // for count entries.
  int found = 0;
  for (int k = j; k < j + count; k++) {
    const MCELL *p = At(cells, n, k, k), *q = At(cells, n, k + 1, k + 1);
    if (Usable(p) && Usable(q)) gaps[found++] = Box(q).left - Box(p).right;
  }
  return found;
}

// A span read as an open syllable with ㅣ, within its rank-96 limit.
bool OpenI(const VRKRC *rc, const MCELL *c) {
  return OpenSyllable(Code(c)) && SyllableVowel(Code(c)) == kI && Within(rc, c, 96);
}

}  // namespace

int GetValidDistByRank(const VRKRC *, uint16_t code, int rank) {
  const bool syl = IsSyllable(code);
  if (rank == 70) return syl ? 50 : 44;
  if (rank == 96) return syl ? 65 : 64;
  return 0;
}

int CalcTwoBlock(const VRKRC *rc, MCELL *C, MCELL *A, MCELL *B) {
  const KRECT c = Box(C), a = Box(A), b = Box(B);
  const int W = Width(c), H = Height(c);
  const int gap = b.left - a.right;
  const int t = Dist(A) + Dist(B);
  int D = Dist(C);
  const uint16_t C0 = Code(C), A0 = Code(A), B0 = Code(B);
  // A span ending in ㄺ costs as much as its split when the split reads a ㄹ final followed by a ㄱ
  // whose top lies in the upper half of the span.
  auto finalRG = [&]() {
    if (IsSyllable(C0) && SyllableFinal(C0) == kFinalRG && IsSyllable(A0) &&
        SyllableFinal(A0) == kFinalR && B0 == u'ㄱ' && 2 * (b.top - c.top) < H) {
      D = t;
    }
    return D;
  };
  // A span already good at rank 70 makes its left half twice as dear, changing A's cell itself.
  // The test reads the stored distance, not the adjusted D.
  auto leftPenalty = [&]() {
    if (Dist(C) < GetValidDistByRank(rc, C0, 70)) SetDist(A, Doubled(Dist(A)));
    return finalRG();
  };
  // A gap over 11/20 of the width speaks for two separate readings: with W = 40 a gap of 23
  // returns the split's cost, 22 does not.
  if (11 * W < 20 * gap) return t;
  const bool dbl = IsDoubleConsonant(C0) != 0;
  if (!dbl && C0 != u'걱' && (!IsSyllable(C0) || SyllableFinal(C0) != 0)) {
    if (In(C0, {u'ㅊ', u'ㅈ', u'ㅅ'})) {
      const int u = D - t / 2;
      // A split costing over five times the span leaves the span's cost alone: D = 10 and t = 60
      // give u = -20, and 30 < 40.
      if (3 * D < 2 * abs(u)) return u >= 0 ? Max(D, t) : D;
      if (1000 * gap < 10 * W && 50 * W < 91 * H) {
        D = Min(D, 2 * t / 5);
        return leftPenalty();
      }
      D = Max(D, t);
    }
    return finalRG();
  }
  const int u = D - t / 2, M = Max(D, t);
  // A lopsided pair is settled here: D = 10 with t = 40 keeps 10, and D = 60 with t = 10 gives u =
  // 55 and keeps 60. Closer pairs go on to the shape tests.
  if (9 * D < 10 * abs(u)) return u >= 0 ? M : D;
  int G = 0;
  bool tall = false, f = false;
  int v = 0;
  if (dbl) {
    if ((A0 == B0 && !In(A0, {u'ㄱ', u'ㄷ', u'ㅂ', u'ㅅ', u'ㅈ'})) ||
        (IsSyllable(A0) && IsSyllable(B0))) {
      return M;
    }
    if (!IsJamoConsonant(A0) || !IsJamoConsonant(B0)) return D;
    G = (A0 == B0 ? 150 : 250) * W;
    tall = 34 * W < 57 * H;
  } else {
    v = SyllableVowel(C0);
    // A right half at least half as wide as it is tall is too broad for the bar of ㅣ, so the
    // dearer cost is taken.
    if (v == kI && 2 * Width(b) >= Height(b)) return M;
    f = !In(C0, {u'커', u'저', u'걱', u'끼', u'띠', u'삐', u'씨', u'찌'}) && v != kO && v != kYO &&
        v != kU && v != kEU && B0 != u'ㅡ' && 27 * Height(b) < 29 * Height(a);
    if (A0 == B0 && (A0 == u'ㅎ' || A0 == u'ㅋ')) return M;
    if (v == kO || v == kYO || v == kU || v == kWO || v == kYU || v == kEU) {
      // With a limit of 0, any gap of 1 or more counts as too wide for these vowels.
      G = 0;
    } else if (v == kI) {
      G = 471 * W;
    } else if (v == kWA || v == kWAE || v == kOE || v == kWE || v == kWI || v == kUI) {
      G = 182 * W;
    } else if (v == kA) {
      // Limits are thousandths of the width: for ㅏ with W = 100 a gap of 23 passes, 23000 against
      // 23700, and 24 does not.
      G = 237 * W;
    } else {
      const bool narrow = (IsJamoConsonant(A0) && !IsSyllable(B0)) ||
                          In(C0, {u'끼', u'띠', u'삐', u'씨', u'저', u'찌'});
      G = (narrow ? 226 : 286) * W;
    }
    tall = 8 * W < 13 * H;
  }
  if (gap >= 1 && (1000 * gap >= G || !tall)) return M;
  if (dbl || (v != kI && !f)) {
    // A doubled consonant earns the lower cost only when both halves read well. With t = 50 a span
    // of 30 drops to 20.
    if (!dbl || (Within(rc, A, 96) && Within(rc, B, 96))) D = Min(D, 2 * t / 5);
    if (!IsSyllable(C0) || !IsSyllable(A0) || !IsSyllable(B0)) return leftPenalty();
  }
  return finalRG();
}

int CalcThreeBlock(const VRKRC *rc, MCELL *C, MCELL *A, MCELL *B, MCELL *cells, int n, int j) {
  const KRECT c = Box(C), a = Box(A), b = Box(B);
  const int W = Width(c), H = Height(c);
  const int t = Dist(A) + Dist(B);
  int D = Dist(C);
  const uint16_t C0 = Code(C), A0 = Code(A), B0 = Code(B);
  if (IsSyllable(C0)) {
    int overlaps = 0, gaps[3];
    bool wide = false;
    for (int k = 0, found = NeighbourGaps(cells, n, j, 2, gaps); k < found; k++) {
      const int gap = gaps[k];
      // Each gap over 14/29 of the width doubles the cost, so two such gaps make it fourfold.
      if (29 * gap > 14 * W) {
        D = 2 * D;
        wide = true;
      }
      if (gap <= 0) overlaps++;
    }
    if (wide) return Max(D, t);
    if (overlaps == 2) D = D * 46 / 47;
  }
  if (IsDoubleConsonant(C0)) {
    const int u = D - t / 2, M = Max(D, t);
    if (3 * D < 2 * abs(u)) return u >= 0 ? M : D;
    if (!IsJamoConsonant(A0) || !IsJamoConsonant(B0)) return D;
    const int v = A0 == B0 ? 150 : 250;
    const int g = b.left - a.right;
    if (g > 0 && (1000 * g >= v * W || 21 * W >= 51 * H)) return M;
    if (Within(rc, A, 96) && Within(rc, B, 96) && 2 * t < 7 * D) return 2 * t / 7;
    return D;
  }
  if (!IsSyllable(C0)) {
    if (C0 == u'ㅑ' && Within(rc, C, 96)) {
      MCELL *p = At(cells, n, j + 1, j + 1), *q = At(cells, n, j + 2, j + 2);
      // Two ㅡ overlapping by more than a third of the width are taken for strokes of the one ㅑ, so
      // both single readings are made dearer.
      if (Usable(p) && Usable(q) && Code(p) == u'ㅡ' && Code(q) == u'ㅡ' &&
          3 * (Box(p).right - Box(q).left) > W) {
        SetDist(p, Doubled(Dist(p)));
        SetDist(q, Doubled(Dist(q)));
      }
    }
    return D;
  }
  if (C0 == u'최' && D <= 60 && A0 == u'누' && B0 == u'디' && b.left < a.right) {
    return Min(D, 2 * t / 7);
  }
  const int fin = SyllableFinal(C0);
  if (fin == kFinalRG) {
    if (IsSyllable(A0) && SyllableFinal(A0) == kFinalR && B0 == u'ㄱ' && 2 * (b.top - c.top) < H) {
      D = t;
    }
    return D;
  }
  if (fin != 0) return D;
  const int v = SyllableVowel(C0);
  if (v != kI || 2 * Width(b) < Height(b)) {
    const int u = D - t / 2;
    if (9 * D >= 10 * abs(u)) {
      const bool ae = v == kAE && IsSyllable(A0) && SyllableVowel(A0) == kI;
      if (v == kA || ae) {
        // The gap must stay under 206 thousandths of the width for ㅏ, under 95 for ㅐ. An ㅐ that
        // fails here costs as much as its split.
        if (1000 * (b.left - a.right) < W * (v == kA ? 206 : 95) && 19 * W < 30 * H) {
          return Min(D, 2 * t / 7);
        }
        if (v == kAE) D = t;
      }
    } else if (u >= 0 && D < t) {
      D = t;
    }
  } else {
    D = Max(D, t);
  }
  return D;
}

int CalcFourBlock(const VRKRC *, MCELL *C, MCELL *A, MCELL *B, MCELL *cells, int n, int j) {
  const KRECT c = Box(C), a = Box(A), b = Box(B);
  const int W = Width(c), H = Height(c);
  const int t = Dist(A) + Dist(B);
  int D = Dist(C);
  const uint16_t C0 = Code(C), A0 = Code(A), B0 = Code(B);
  if (IsSyllable(C0)) {
    int overlaps = 0, g = 0, gaps[3];
    bool wide = false;
    for (int k = 0, found = NeighbourGaps(cells, n, j, 3, gaps); k < found; k++) {
      const int gap = gaps[k];
      // Kept as the three-block test has it, though a gap inside one span
      // never comes to 36/11 of the span's width.
      if (11 * gap > 36 * W) {
        D = 2 * D;
        wide = true;
      }
      if (gap <= 0)
        overlaps++;
      else
        g = gap;
    }
    if (wide) return Max(D, t);
    if (overlaps >= 2 && SyllableVowel(C0) == kA && 1000 * g < 267 * W && 50 * W < 91 * H) {
      D = Min(D, 2 * t / 5);
    }
    return D;
  }
  if (!IsDoubleConsonant(C0)) return D;
  const int u = D - t / 2, M = Max(D, t);
  if (3 * D < 2 * abs(u)) return u >= 0 ? M : D;
  // Among the Unicode compatibility jamo a doubled consonant comes right after its plain form, as
  // ㄲ after ㄱ, hence the + 1.
  if ((A0 == u'ㅂ' && B0 == u'ㅅ') || (A0 == B0 && C0 == A0 + 1)) {
    const int g = b.left - a.right;
    if ((1000 * g < 150 * W && 18 * W < 38 * H) || g < 1) return Min(D, 2 * t / 9);
    return M;
  }
  return D;
}

void WORD_MixJasoEmoProcess(const VRKRC *rc, MCELL *cells, int n) {
  if (cells == nullptr) return;
  for (int i = 0; i + 1 < n; i++) {
    MCELL *C = At(cells, n, i, i + 1), *A = At(cells, n, i, i), *B = At(cells, n, i + 1, i + 1);
    if (!Usable(C) || !Usable(A) || !Usable(B)) continue;
    const int old = Dist(C);
    const int e = CalcTwoBlock(rc, C, A, B);
    // A distance above 70 may rise but not fall, so shape alone does not rescue a poor reading.
    SetDist(C, old > 70 && e < old ? old : e);
  }
  for (int j = 0; j + 2 < n; j++) {
    MCELL *C = At(cells, n, j, j + 2);
    if (!Usable(C)) continue;
    MCELL *A = At(cells, n, j, j), *B = At(cells, n, j + 1, j + 2);
    MCELL *A2 = At(cells, n, j, j + 1), *B2 = At(cells, n, j + 2, j + 2);
    // The split is one block plus two unless two plus one is cheaper or the first is unusable. An
    // open syllable with ㅣ is forced to two plus one, so the bar stands alone on the right.
    if (Sum(A2, B2) < Sum(A, B) || !(Usable(A) && Usable(B)) || OpenI(rc, C)) A = A2, B = B2;
    if (!Usable(A) || !Usable(B)) continue;
    const int old = Dist(C);
    int w = CalcThreeBlock(rc, C, A, B, cells, n, j);
    if (old > GetValidDistByRank(rc, Code(C), 96) && w < old) w = old;
    SetDist(C, w);
  }
  for (int j = 0; j + 3 < n; j++) {
    MCELL *C = At(cells, n, j, j + 3);
    if (!Usable(C)) continue;
    MCELL *A = At(cells, n, j, j + 1), *B = At(cells, n, j + 2, j + 3);
    if (OpenI(rc, C)) A = At(cells, n, j, j + 2), B = At(cells, n, j + 3, j + 3);
    if (!Usable(A) || !Usable(B)) continue;
    const int old = Dist(C);
    const int m = CalcFourBlock(rc, C, A, B, cells, n, j);
    SetDist(C, old > 70 && m < old ? old : m);
  }
  for (int j = 0; j + 4 < n; j++) {
    MCELL *C = At(cells, n, j, j + 4);
    if (!Usable(C) || !IsSyllable(Code(C)) || !Within(rc, C, 70)) continue;
    MCELL *bestA = nullptr, *bestB = nullptr;
    int best = 0x7FFFFFFF;
    for (int k = 0; k < 4; k++) {
      MCELL *A = At(cells, n, j, j + k), *B = At(cells, n, j + k + 1, j + 4);
      const int s = Sum(A, B);
      if (s < best) best = s, bestA = A, bestB = B;
    }
    if (bestA == nullptr) continue;
    if (IsSyllable(Code(bestA)) && Within(rc, bestA, 70) && IsSyllable(Code(bestB)) &&
        Within(rc, bestB, 70) && 3 * Height(Box(bestA)) < Height(Box(C))) {
      // Five blocks leave the span's own cost alone. The left half of the cheapest split is
      // doubled when both halves are good syllables but the left is under a third of the span's
      // height; only the candidate's copy is written.
      bestA->cands->cand[0].dist = static_cast<int16_t>(Doubled(Dist(bestA)));
    }
  }
}

}  // namespace hwr
