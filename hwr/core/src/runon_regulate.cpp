// The six regulators of the run-on recogniser's letter candidates: the
// alphanumeric rules (strokes that touch or cross make one letter), the
// symbol rules with their size-and-position look-alikes, the Latin,
// Cyrillic and Greek rules for bars and pieces, and the confirmation of
// diacritic marks, whose strokes are then never letters on their own.
#include "hwr/runon_regulate.h"

#include <initializer_list>

#include "hwr/alnum_deciders.h"
#include "hwr/api_state.h"
#include "hwr/char_class.h"
#include "hwr/features.h"
#include "hwr/geometry.h"
#include "hwr/int_minmax.h"
#include "hwr/matching.h"
#include "hwr/preprocess.h"
#include "hwr/runon.h"

namespace hwr {

namespace {

constexpr uint32_t kLatinLangs = 0x7FBF7FFF;
constexpr uint32_t kCyrillic = 0x3FB;
constexpr uint32_t kEuro = 0x3FF;
constexpr uint32_t kGreek = 0x4;

int Cands(const VRKRC *ctx) {
  return ctx->nCand < 0 ? 0 : (ctx->nCand > kRunOnPaths ? kRunOnPaths : ctx->nCand);
}

// Reads the live entry. Its value changes after Place, so rules that need the original code keep a
// copy.
uint16_t C() {
  return _curRes[0].code;
}
int32_t D() {
  return _curRes[0].dist;
}
// Touches the best candidate alone. RUNON_WordRecognition afterwards raises any following entries
// that would break the rising order.
void Confirm() {
  _curRes[0].dist = kConfirmed;
}

bool OneOf(uint16_t c, std::initializer_list<uint16_t> list) {
  for (uint16_t v : list) {
    if (v == c) return true;
  }
  return false;
}

// x extents of stroke i of the run (engine data, ink coordinates).
int Left(int i) {
  return _pcvtData->stroke[i].box.left;
}
int Right(int i) {
  return _pcvtData->stroke[i].box.right;
}
// Overlap of the horizontal extents of two strokes of the run, counted from the run's first
// stroke.
int Rate(int i, int j) {
  return RUNON_GetOverlapRate(Left(i), Right(i), Left(j), Right(j));
}

const KPOINT *StrokePoints(const INKC *inkc, int i, int *n) {
  *n = inkc->strokeStart[i + 1] - inkc->strokeStart[i];
  return &inkc->points[inkc->strokeStart[i]];
}

// The last letters of the best path that ends at stroke e so far.
int LastLetters(int e, uint16_t *last, uint16_t *before) {
  // Shorter runs ending at e have been merged into this row by now, so it can show how the same
  // strokes read as separate letters. A row without a path yet yields zeros.
  const int t = e < kRunOnRows - 1 ? e : kRunOnRows - 1;
  const RUNONPATH &p = *_pppRes[t][0];
  int n = 0;
  while (n < kMaxPathLetters && p.codes[n] != 0 && p.codes[n] != kNoCode) n++;
  *last = n > 0 ? p.codes[n - 1] : 0;
  *before = n > 1 ? p.codes[n - 2] : 0;
  return n;
}

bool EndsWithTwoQuotes(int e) {
  uint16_t a = 0, b = 0;
  return LastLetters(e, &a, &b) >= 2 && a == 0x27 && b == 0x27;
}

uint16_t LastLetterEndingAt(int e) {
  if (e < 0) return 0;
  uint16_t a = 0, b = 0;
  LastLetters(e, &a, &b);
  return a;
}

// A new best code: swapped with its own place, or pushed in front.
void Place(uint16_t code) {
  for (int i = 0; i < kRunOnPaths; i++) {
    if (_curRes[i].code == code) {
      _curRes[i].code = _curRes[0].code;
      _curRes[0].code = code;
      return;
    }
  }
  for (int i = kRunOnPaths - 1; i > 0; i--) _curRes[i].code = _curRes[i - 1].code;
  _curRes[0].code = code;
}

// The symbol group decides again without the quote marks and the comma.
uint16_t Redecide(const VRKRC *ctx, const INKC *inkc) {
  static const uint16_t kMarks[] = {',', 0x60, 0x27};
  RemoveCands(_ucMinModels, _cModelInfo, kMarks, 3);
  PairRec4GeneralSpec(ctx, inkc, _pFet, inkc->nStroke, _cModelInfo[0] & kInfoMarks);
  const uint16_t c = _ucMinModels[0];
  // A result of 0 means that no usable code was left, and the callers then keep the code they had.
  return c == 0 || c == kNoCode ? 0 : c;
}

int RunHeight(const VRKINK *ink, int e, int n) {
  int wt, wb, rt, rb;
  GetRectInfo(e, n, ink, &wt, &wb, &rt, &rb);
  return rb - rt;
}

void LowerAll(const VRKRC *ctx, int by) {
  // The guard keeps a zero or negative amount from turning into a penalty.
  if (by > 0) RUNON_AddPanaltyScore(ctx, -by);
}

// Every stroke of the run within the gap of a stroke already grouped.
bool InternallyConnected(int n, int threshold) {
  // The group grows from stroke 0 until a pass adds nothing, so the order of drawing does not
  // matter. With extents 0-10, 30-40, 12-28 and a threshold of 2, the third stroke joins first at
  // a gap of 1, and the second joins through it on the next pass.
  bool in[kMaxFetStrokes] = {true};
  int members = 1;
  for (bool grew = true; grew && members < n;) {
    grew = false;
    for (int i = 0; i < n; i++) {
      if (in[i]) continue;
      for (int j = 0; j < n && !in[i]; j++) {
        if (in[j] && Max(Left(i), Left(j)) - Min(Right(i), Right(j)) - 1 <= threshold) {
          in[i] = true;
          members++;
          grew = true;
        }
      }
    }
  }
  return members == n;
}

}  // namespace

// Shifts all the candidates by one amount, which leaves their ranking alone but changes how this
// run competes with other ways of cutting the strokes. A negative penalty lowers distances, and 0
// is the floor.
void RUNON_AddPanaltyScore(const VRKRC *ctx, int penalty) {
  const int n = Cands(ctx);
  for (int i = 0; i < n && _curRes[i].code != kNoCode; i++) {
    const int32_t d = _curRes[i].dist + penalty;
    _curRes[i].dist = d < 0 ? 0 : d;
  }
}

int RUNON_Confirm2Stk_k() {
  const KPOINTB *p = _pFet[0].points;
  for (int i = 2; i + 1 < kFetPoints; i++) {
    // The first place where the stroke turns to the right decides, and later ones are not looked
    // at. An angle of 140 or -140 there confirms, since 180 - 140 is within 49; an angle of 120
    // does not.
    if (p[i].x < p[i + 1].x) {
      int a = newGetThreePtAngleB(&p[i - 2], &p[i - 1], &p[i]);
      if (a < 0) a = -a;
      if (180 - a <= 49) {
        Confirm();
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// Tests the shape without changing any distance; the caller confirms. The second stroke must run
// upwards and start close to the first or left of it, and the third must start below the second's
// highest point.
int RUNON_Confirm_3stk_k() {
  const STROKEFET &s0 = _pFet[0], &s1 = _pFet[1], &s2 = _pFet[2];
  const KPOINTB &a = s1.points[0], &b = s1.points[kFetPoints - 1];
  if (b.y > a.y) return 0;
  int at = 0;
  const int d = GetMinDistPtToStroke(&a, &s0, &at);
  if (d > 4 && a.x > s0.points[at].x) return 0;
  int top = 255;
  for (const KPOINTB &p : s1.points) top = Min(top, p.y);
  if (s2.points[0].y <= top) return 0;
  const int dir2 = newGetTwoPtAngleB(&s2.points[0], &s2.points[kFetPoints - 1]);
  const int dir1 = newGetTwoPtAngleB(&a, &b);
  // Both arms must also point the right way, the third stroke between 290 and 340 and the second
  // between 1 and 89.
  return dir2 >= 290 && dir2 <= 340 && dir1 >= 1 && dir1 <= 89 ? 1 : 0;
}

int RUNON_Confirm_2_3Stk_G() {
  int m = 0;
  for (const KPOINTB &p : _pFet[0].points) m = Max(m, p.x);
  const KPOINTB &a = _pFet[1].points[0], &b = _pFet[1].points[kFetPoints - 1];
  // The left end of the second stroke is the one that should meet the first.
  const KPOINTB &p = a.x <= b.x ? a : b;
  const int y0 = _pFet[0].points[0].y, y1 = _pFet[0].points[kFetPoints - 1].y;
  // It may lie at most 4 to the right of the first stroke, and must be lower than a quarter of the
  // way between that stroke's ends. With ends at y 20 and 100 the limit is 40.
  if (p.x - m < 5 && (Max(y0, y1) + 3 * Min(y0, y1)) / 4 < p.y) {
    Confirm();
    return 1;
  }
  return 0;
}

// Confirms a letter whose last two strokes overlap enough in x. An overlap of 40 at distance 800
// confirms a t, whose threshold is 33, but not an x, which keeps the default 50.
void RUNON_OverlapedCharRegulation(const INKC *, int n) {
  if (n < 2) return;
  const uint16_t c = C();
  const int32_t d = D();
  int r = Rate(n - 2, n - 1);
  int t = 50;
  switch (c) {
    case 't':
      t = 33;
      break;
    case 'y':
    case 'K':
    case 'k':
      t = 75;
      break;
    case 'Q':
      t = 25;
      break;
    case 'i':
    case 'j':
    case 'J':
      t = 40;
      break;
    case 0xAB:
    case 0xBB:
      t = 20;
      break;
    default:
      break;
  }
  // A K of three strokes is judged by its shape first. From distance 1024 upwards the general
  // overlap rule is closed to it as well.
  const bool kk = (c == 'K' || c == 'k') && n == 3;
  if (kk && d < 1024 && RUNON_Confirm_3stk_k()) {
    Confirm();
  } else if (!(kk && d >= 1024) && d < 880 && r > t) {
    Confirm();
  }
  // These codes get a second chance at larger distances. The test uses the distance read on entry,
  // so a confirmation above does not affect it.
  switch (c) {
    case 0xA4:
      if (r > 80 && d < 2048) Confirm();
      break;
    case 0xAE:
      if (r == 100 || (r > 80 && d < 1536)) Confirm();
      break;
    case '%':
      // The strokes may come in any order, so the best overlap among the last three counts.
      if (n >= 3) r = Max(r, Max(Rate(n - 3, n - 2), Rate(n - 3, n - 1)));
      if ((r > 90 && d < 1536) || (r <= 90 && d < 880)) Confirm();
      break;
    case 't':
    case 'g':
      if (r > 90 && d < 1024) Confirm();
      break;
    case '4':
      if (r > t && d < 1280) Confirm();
      break;
    case '5':
      if ((r > 4 * t / 5 && d < 1280) || (r > 85 && d < 1792)) Confirm();
      break;
    case '8':
      if (r > 85) Confirm();
      break;
    default:
      break;
  }
}

void RUNON_EndLinkedCharRegulation(const INKC *inkc, int n) {
  if (n < 2) return;
  if ((C() == 'K' || C() == 'k') && n == 2) RUNON_Confirm2Stk_k();
  int m = 0;
  const KPOINT *last = StrokePoints(inkc, n - 1, &m);
  int a = 32767;
  for (int i = 0; i < m; i++) a = Min(a, last[i].x);
  const KPOINT *before = StrokePoints(inkc, n - 2, &m);
  int b = -32768;
  // The last stroke may begin at most 5 to the right of where the one before it ends; an overlap
  // gives a negative gap and passes. Ends at 100 and 104 confirm if the distance is below 848.
  for (int i = 0; i < m; i++) b = Max(b, before[i].x);
  if (D() < 848 && a - b <= 5) Confirm();
}

void RUNON_SideLinkedCharRegulation(const INKC *inkc) {
  if (inkc->nStroke < 3) return;
  const int s1 = inkc->strokeStart[1], s2 = inkc->strokeStart[2];
  // Of the second and third strokes, v is the one that starts further left, and w is the other.
  const bool oneIsStem = inkc->points[s1].x <= inkc->points[s2].x;
  const int v = oneIsStem ? 1 : 2, w = oneIsStem ? 2 : 1;
  const int vEnd = inkc->strokeStart[v + 1] - 1;
  const KPOINT &vl = inkc->points[vEnd];
  int at = 0;
  for (int i = inkc->strokeStart[w]; i < inkc->strokeStart[w + 1]; i++) {
    const int dy = inkc->points[i].y - vl.y;
    // Looks for the first point of w at about the height where v ends, within 9 either way.
    if (dy <= 9 && dy >= -9) {
      at = i;
      break;
    }
  }
  if (D() >= 848) return;
  // Measures how far v runs past w. An end that does not pass w is confirmed at once.
  const int diff = vl.x - inkc->points[at].x;
  if (diff <= 0) {
    Confirm();
    return;
  }
  // The span below is read from v through w in drawing order, so v has to come first.
  if (w < v) return;
  int lo = 32767, hi = -32768;
  for (int i = inkc->strokeStart[v]; i < inkc->strokeStart[w + 1]; i++) {
    lo = Min(lo, inkc->points[i].x);
    hi = Max(hi, inkc->points[i].x);
  }
  // An overshoot is accepted while the two strokes together span at least five times as much: a
  // span of 60 allows 12 but not 13.
  if ((hi - lo) / diff > 4) Confirm();
}

void RUNON_AlnumDistRegulation(const VRKRC *, const INKC *inkc, const RUNONRUN *run) {
  const int n = run->k + 1;
  // Because runs grow backwards, prev is the reading of this run without its first stroke. For two
  // strokes it is the last stroke alone, so a K is tested for linked ends if that stroke looked
  // like a C.
  const uint16_t c = C(), prev = run->prevCode;
  const bool two3 = n == 2 || n == 3;
  switch (c) {
    case '1':
      if (two3) RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case '4':
    case '8':
    case '9':
    case 'g':
    case 't':
    case 'y':
      if (n == 2) RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case '7':
    case 'D':
    case 'R':
      if (n == 2) RUNON_EndLinkedCharRegulation(inkc, n);
      if (n == 3 && c != '7') RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case 'K':
    case 'k':
      if (n == 2 && (prev == 'C' || prev == 'c')) RUNON_EndLinkedCharRegulation(inkc, n);
      if (n == 3) RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case 'A':
    case 'E':
    case 'F':
    case 'I':
    case 'J':
    case 'Q':
    case 'T':
    case 'X':
    case 'Z':
    case 'f':
    case 'i':
    case 'j':
    case 'x':
    case 'z':
      if (two3) RUNON_OverlapedCharRegulation(inkc, n);
      // An x split into two curves may touch without overlapping enough, so linked ends count as
      // well when the last stroke read as one of these.
      if (c == 'x' && n == 2 && OneOf(prev, {'L', 'l', 'c', 'C'})) {
        RUNON_EndLinkedCharRegulation(inkc, n);
      }
      break;
    case 'G':
      if (two3) {
        if (OneOf(prev, {'f', 'T', 'J'})) RUNON_Confirm_2_3Stk_G();
        RUNON_OverlapedCharRegulation(inkc, n);
      }
      break;
    case 'H':
      if (n == 3) RUNON_SideLinkedCharRegulation(inkc);
      break;
    case 'M':
    case 'W':
      if (n >= 2 && n <= 4) RUNON_EndLinkedCharRegulation(inkc, n);
      break;
    case 'N':
      if (two3) RUNON_EndLinkedCharRegulation(inkc, n);
      break;
    case 'd':
      if (n == 2 && (prev == 'I' || prev == 'l')) RUNON_EndLinkedCharRegulation(inkc, n);
      break;
    case 'w':
      if ((n == 2 && prev == 'v') || n == 4) RUNON_EndLinkedCharRegulation(inkc, n);
      break;
    default:
      break;
  }
  // A 0 or 9 over another: an 8 of two loops.
  if (n == 2 && OneOf(prev, {'0', '9'}) && OneOf(run->prevSingleCode, {'0', '9'}) &&
      RUNON_IsOverlapVertical(&run->prevSingleBox, &run->singleBox)) {
    // Both strokes were read as loops by themselves and lie one above the other, so 8 takes the
    // first place even if the recogniser did not offer it.
    Place('8');
    Confirm();
  }
}

void RUNON_Confirm_SymbolSizePos(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                                 const RUNONRUN *run) {
  const int e = run->e, n = run->k + 1;
  const uint16_t c = C();
  const int32_t d = D();
  const bool symbols = (ctx->recMode & RM_SYMBOL) != 0;
  const int size = GetSizeType(e, n, ink, c);
  // A replacement code, carried out once at the end. While it stays 0 the best code is kept.
  uint16_t next = 0;
  switch (c) {
    case 0x22:
      // When the quote is the whole ink there is nothing to compare it with but the writing area.
      // In an area from y 0 to 100 it must start above 50 and be less than 25 high.
      if (n >= ink->nStroke && d < 700) {
        int wt, wb, rt, rb;
        GetRectInfo(e, n, ink, &wt, &wb, &rt, &rb);
        const KRECT &a = _rtWritingArea;
        if (rt < (a.top + a.bottom) / 2 && 4 * (rb - rt) < a.bottom - a.top) {
          Confirm();
        } else {
          RUNON_AddPanaltyScore(ctx, 256);
        }
      } else if (IsHighPos(e, n, ink) && size == 0) {
        // The same strokes may already stand in the path row as two apostrophes. The quote is then
        // confirmed so that it can beat them; otherwise its distance is halved.
        _curRes[0].dist = EndsWithTwoQuotes(e) ? kConfirmed : d / 2;
      } else if (size == 2) {
        RUNON_AddPanaltyScore(ctx, 200);
      } else if (IsLowPos(e, n, ink)) {
        RUNON_AddPanaltyScore(ctx, 100);
      }
      break;
    case 0x27:
      if (size == 0 && IsLowPos(e, n, ink)) {
        next = ',';
      } else if (size == 1 || size == 2) {
        // Too large for an apostrophe, so the symbol models choose again without the small marks.
        next = Redecide(ctx, inkc);
      }
      break;
    case '(':
    case ')':
    case ',':
    case '/':
    case '<':
    case '>':
    case 'I':
    case '[':
    case ']':
    case 'l':
    case '{':
    case 0x7C:
    case '}':
      if (size == 0) {
        if (symbols && IsHighPos(e, n, ink)) {
          next = 0x27;
        } else if (IsLowPos(e, n, ink)) {
          next = ',';
        }
      } else if ((size == 1 || size == 2) && c == ',' && symbols) {
        next = Redecide(ctx, inkc);
      }
      break;
    case '-':
      if (symbols) {
        if (IsUnderBarPos(e, n, ink)) next = '_';
      } else if (IsExtremeHighPos(e, n, ink)) {
        RUNON_AddPanaltyScore(ctx, 200);
      }
      break;
    case '.':
      if (IsSameMode(ctx, 0xB7) && IsMidPos(e, n, ink)) {
        next = 0xB7;
      } else if (IsHighPos(e, n, ink) && size == 0) {
        next = 0x27;
      }
      break;
    case ':':
    case ';': {
      uint16_t last = 0, before = 0;
      LastLetters(e, &last, &before);
      // The strokes were also read as two separate marks, one above the other. They become one
      // sign if the last two strokes lie within 20 in x and the lower one starts more than 30
      // below the upper.
      if (OneOf(before, {0x60, 0x27, '~', '-'}) && OneOf(last, {'>', ',', '/', ')', '.', '}'}) &&
          n >= 2) {
        const STROKEFET &f0 = _pFet[n - 2], &f1 = _pFet[n - 1];
        const bool near = Max(f0.minX, f1.minX) - Min(f0.maxX, f1.maxX) <= 20;
        if (near && d < 800 && f1.points[0].y > f0.points[0].y + 30) Confirm();
      } else if (GetSizeType(e, 1, ink, c) != 0 && last == 'l') {
        next = 'i';
      }
      break;
    }
    case '\\':
      if (symbols && IsHighPos(e, n, ink) && size == 0) next = 0x60;
      break;
    case 0x60:
      if (size == 2) {
        next = '\\';
      } else if (size == 0 && IsLowPos(e, n, ink)) {
        next = ',';
      }
      break;
    case 0xB0:
      if (IsSameMode(ctx, 0x3002) && IsLowPos(e, n, ink)) {
        next = 0x3002;
      } else if (ink->nStroke > 1 && !IsHighPos(e, n, ink)) {
        RUNON_AddPanaltyScore(ctx, 768);
      }
      break;
    default:
      break;
  }
  // Place exchanges codes only, so the new sign keeps the distance of the old one.
  if (next != 0 && next != c) Place(next);
}

void RUNON_SymbolDistRegulation(const VRKRC *ctx, const INKC *inkc, const VRKINK *ink,
                                const RUNONRUN *run) {
  const int e = run->e, n = run->k + 1;
  const uint16_t c = C();
  const int32_t d = D();
  switch (c) {
    case '!':
    case '?':
    case 0xA1:
    case 0xA6:
    case 0xBF:
      // The gap between the two strokes must be under a fifth of the run's height, so under 20 for
      // a sign 100 high.
      if (n == 2 && d < 500 && 5 * Get2strokeGap(ink, e, e - 1) < RunHeight(ink, e, n)) Confirm();
      break;
    case '#':
    case 0xA5:
      if (n == 4) RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case '$':
    case '+':
    case 0xA2:
    case 0xA3:
    case 0xA7:
    case 0xAB:
    case 0xBB:
    case 0x20A9:
      if (n == 2 || (c == 0x20A9 && n == 3)) RUNON_OverlapedCharRegulation(inkc, n);
      break;
    case '%':
    case '*':
    case 0xA4:
    case 0xAE:
      if (n == 3) RUNON_OverlapedCharRegulation(inkc, n);
      if (c == 0xA4 && n == 5) {
        const int h = RunHeight(ink, e, n);
        // The first of the five strokes has to come close to the fourth or the third.
        if (5 * Get2strokeGap(ink, e - 4, e - 1) < h || 5 * Get2strokeGap(ink, e - 4, e - 2) < h)
          Confirm();
      }
      break;
    case '=':
      if (n != 2) break;
      if (ctx->recMode & RM_SYMBOL) {
        const STROKEFET &a = _pFet[0], &b = _pFet[1];
        const int overlap = Min(a.maxX, b.maxX) - Max(a.minX, b.minX) + 1;
        // The two bars must share at least half the width of the first. Bars at 0-100 and 70-160
        // share 31, so the sign is penalised.
        if (2 * overlap < a.maxX - a.minX) {
          RUNON_AddPanaltyScore(ctx, 300);
        } else if (d < 880) {
          Confirm();
        }
      } else if (ctx->recMode & 0x2004000) {
        RUNON_OverlapedCharRegulation(inkc, n);
      }
      break;
    case '[':
    case ']':
      if (n == 2) RUNON_OverlapedCharRegulation(inkc, n);
      // A bracket of one stroke has no overlap to measure and is judged by size and position
      // instead.
      if (n == 1) RUNON_Confirm_SymbolSizePos(ctx, inkc, ink, run);
      break;
    case 0x22:
    case 0x27:
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '<':
    case '>':
    case 'I':
    case '\\':
    case 0x60:
    case 'l':
    case '{':
    case 0x7C:
    case '}':
    case 0xB0:
      RUNON_Confirm_SymbolSizePos(ctx, inkc, ink, run);
      break;
    case 0x2026:
      if (IsSameMode(ctx, 0xB7) && (IsMidPos(e, n, ink) || IsHighPos(e, n, ink))) {
        RUNON_AddPanaltyScore(ctx, 200);
      }
      break;
    case 0x20AC:
      // The last two strokes alone were read as an equals sign, so the first stroke must overlap
      // their joint width by more than half to make one sign of the three.
      if (n == 3 && run->prevCode == '=') {
        const int lo = Min(Left(1), Left(2)), hi = Max(Right(1), Right(2));
        if (RUNON_GetOverlapRate(Left(0), Right(0), lo, hi) > 50) Confirm();
      }
      break;
    default:
      break;
  }
  // Code and distance are read again here, since the rules above may have changed both.
  if (C() == 0x22 && D() < 700 && EndsWithTwoQuotes(e)) Confirm();
}

void RUNON_LatinDistRegulation(const VRKRC *ctx, const VRKINK *ink, const RUNONRUN *run) {
  // Distances this large are left as they are.
  if (D() > 4999) return;
  const int n = run->k + 1, h = run->wordHeight;
  const uint16_t c = C();
  if (n >= 2) {
    uint16_t before = 0;
    int strokes = 0;
    // A bar followed by something that did not read as a c is more likely two letters than one k.
    if (c == 'k' && RUNON_GetPrevRecogedInfo(run->e, run->k - 1, &before, &strokes) &&
        (before == 'I' || before == 'l') && run->prevCode != 'c' && run->prevCode != 'C') {
      RUNON_AddPanaltyScore(ctx, 300);
    }
    return;
  }
  const ENGBOX &b = _pcvtData->box;
  const bool letter = IsUpperAlpha(c) || IsLowerAlpha(c) || IsEuropeanAlphabet(c);
  // A single stroke no larger than an eighth of the word height is more likely a mark than a
  // letter: 20 in a word 160 high. The penalty makes runs that include the stroke more attractive.
  if ((letter && h >= 8 * Max(b.right - b.left, b.bottom - b.top)) ||
      RUNON_IsLatinCedilla(ctx, run->e, ink)) {
    // A simple stroke that touches ink outside its run is probably a piece of a larger letter.
    RUNON_AddPanaltyScore(ctx, 600);
  } else if (OneOf(c, {'I', 'L', 'l', 0x12E, 0x131, 0x13C}) &&
             RUNON_HasExternalConnection(run->e, run->k, ink, h / 20)) {
    RUNON_AddPanaltyScore(ctx, 300);
  }
}

namespace {

// The Cyrillic and Greek rules for runs of several strokes, after their
// own checks: a run of strokes that hold together is one letter.
void ConnectedLetter(const VRKRC *ctx, int n, int threshold, int gapThreshold) {
  const int32_t d = D();
  // Brings the best distance down to 70 per stroke and the others by the same amount. Two strokes
  // at 500 drop by 360 to 140; a distance already at or below 140 is left alone.
  if (d <= threshold && InternallyConnected(n, gapThreshold)) LowerAll(ctx, d - 70 * n);
}

}  // namespace

void RUNON_CyrillicDistRegulation(const VRKRC *ctx, const INKC *, const VRKINK *ink,
                                  const RUNONRUN *run) {
  const uint16_t c = C();
  if (c < 0x401 || c > 0x4E9) return;
  const int n = run->k + 1, h = run->wordHeight;
  if (n == 1) {
    if (OneOf(c, {0x406, 0x421, 0x441, 0x456}) &&
        RUNON_HasExternalConnection(run->e, run->k, ink, h / 20)) {
      RUNON_AddPanaltyScore(ctx, 400);
    }
    return;
  }
  // Letters with marks are left to RUNON_ConfirmUmlautChar.
  if (RUNON_IsUmlautChar(c)) return;
  const int32_t d = D();
  if (!RUNON_CyrillicIsCompositable(LastLetterEndingAt(run->e - 1), LastLetterEndingAt(run->e), c,
                                    _cModelInfo[0])) {
    // Pieces that cannot form this letter raise the best distance to 1500: one of 600 gets 900
    // added, and the other candidates move with it.
    if (1500 - d > 0) RUNON_AddPanaltyScore(ctx, 1500 - d);
    return;
  }
  // A run linked to ink outside it may be incomplete, so it gets no bonus.
  if (RUNON_HasExternalConnection(run->e, run->k, ink, h / 20)) return;
  const CYRILDECISION *rec = RUNON_GetDecisionInfo(c, n);
  if (rec != nullptr) {
    if (rec->kind != 1 || n != 2) return;
    const int h0 = _pcvtData->stroke[0].box.bottom - _pcvtData->stroke[0].box.top;
    const int h1 = _pcvtData->stroke[1].box.bottom - _pcvtData->stroke[1].box.top;
    // The shorter stroke's height in tenths of the taller: 30 and 60 give 5. Two flat strokes
    // count as equal, which also avoids a division by zero.
    const int ratio = Max(h0, h1) > 0 ? Min(h0, h1) * 10 / Max(h0, h1) : 10;
    switch (RUNON_GetPossibility(rec, ratio)) {
      case 1:
        // Moves the best distance halfway towards 198, so 598 becomes 398.
        if ((d - 198) / 2 >= 0) LowerAll(ctx, (d - 198) / 2);
        break;
      case 2:
        for (int i = 0; i < Cands(ctx) && _curRes[i].code != kNoCode; i++) _curRes[i].dist /= 3;
        break;
      default:
        break;
    }
    // A letter with its own record does not go on to the general rule for connected strokes.
    return;
  }
  ConnectedLetter(ctx, n, RUNON_CyillicGetDistTh(c, n), RUNON_CyillicGetInternalGapTh(c, h));
}

void RUNON_GreekDistRegulation(const VRKRC *ctx, const INKC *, const VRKINK *ink,
                               const RUNONRUN *run) {
  const uint16_t c = C();
  const int n = run->k + 1, h = run->wordHeight;
  if (n == 1) {
    if (OneOf(c, {0x399, 0x39F, 0x3B6, 0x3B9, 0x3BE, 0x3BF}) &&
        RUNON_HasExternalConnection(run->e, run->k, ink, h / 20)) {
      RUNON_AddPanaltyScore(ctx, RUNON_GreekGetDistPenalty(c));
    }
    return;
  }
  // As in the Cyrillic rules, letters with marks and runs linked to outside ink get no bonus.
  if (RUNON_IsUmlautChar(c) || RUNON_HasExternalConnection(run->e, run->k, ink, h / 20)) return;
  ConnectedLetter(ctx, n, RUNON_GreekGetDistTh(c, n), RUNON_GreekGetInternalGapTh(c, h));
}

// Removes the paths in which the given stroke stood as a letter by itself, now that it is known to
// be a mark.
void RUNON_CancelUmlautResult(int stroke, int e) {
  const int t = e < kRunOnRows - 1 ? e : kRunOnRows - 1;
  // Counts back from the row of stroke e. With seven rows, stroke 8 seen from stroke 9 is in row
  // 5; a stroke that has left the window gives a negative row and is ignored.
  const int row = t - (e - stroke);
  if (row < 0 || row > t || _pppRes == nullptr) return;
  RUNONPATH **r = _pppRes[row];
  // Going from the end backwards, the shift below moves up only paths that were already examined.
  // The emptied path goes last, which keeps the row sorted.
  for (int i = kRunOnPaths - 1; i >= 0; i--) {
    const RUNONPATH &p = *r[i];
    int n = 0;
    while (n < kMaxPathLetters && p.codes[n] != 0 && p.codes[n] != kNoCode) n++;
    if (n == 0 || p.strokes[n - 1] != 1) continue;
    RUNONPATH *gone = r[i];
    for (int j = i; j + 1 < kRunOnPaths; j++) r[j] = r[j + 1];
    r[kRunOnPaths - 1] = gone;
    *gone = RUNONPATH{};
    gone->codes[0] = kNoCode;
    gone->code = kNoCode;
    gone->dist = kFreshDist;
  }
}

void RUNON_ConfirmUmlautChar(const VRKRC *, const INKC *, const VRKINK *ink, const RUNONRUN *run) {
  const int e = run->e, s = run->e - run->k;
  // The run takes in the whole ink, so no stroke is left that could be a mark.
  if (s <= 0 && e + 1 >= ink->nStroke) return;
  const uint16_t c = C();
  KRECT box;
  PREP_GetBoundingRectangle(ink->points, ink->strokeStart[s], ink->strokeStart[e + 1], &box);
  const int m = RUNON_GetMaxUmlautNum(c);
  typedef int (*Test)(const VRKINK *, int, const KRECT *);
  const struct {
    bool has;
    Test test;
  } sides[2] = {{RUNON_HasTopSideUmlaut(c) != 0, RUNON_IsTopSideUmlaut},
                {RUNON_HasLeftSideUmlaut(c) != 0, RUNON_IsLeftSideUmlaut}};
  for (const auto &side : sides) {
    if (!side.has) continue;
    // Up to m strokes before the run are tried. They have already been matched and merged as
    // letters, so those paths must be taken back too.
    for (int f = s - 1; f >= 0 && f >= s - m; f--) {
      if (_runonDiacritic[f] || !side.test(ink, f, &box)) continue;
      _runonDiacritic[f] = 1;
      RUNON_CancelUmlautResult(f, e);
    }
    // Strokes after the run have not been reached yet. The flag is enough, because
    // RUNON_WordRecognition then skips them as single letters.
    for (int f = e + 1; f < ink->nStroke && f <= e + m; f++) {
      if (!_runonDiacritic[f] && side.test(ink, f, &box)) _runonDiacritic[f] = 1;
    }
  }
}

// Several regulators may act on one run, each seeing the codes and distances that the one before
// left in _curRes. The marks come last because they depend on the final best code.
void RUNON_Regulate(VRKRC *ctx, const INKC *inkc, const VRKINK *ink, const RUNONRUN *run) {
  const uint32_t m = ctx->recMode;
  // The alphanumeric rules apply only when no Latin or other European language is set.
  if ((m & 0x1C0) && ctx->latinLang == 0 && ctx->euroLang == 0) {
    RUNON_AlnumDistRegulation(ctx, inkc, run);
  }
  if (m & RM_SYMBOLS) RUNON_SymbolDistRegulation(ctx, inkc, ink, run);
  if (ctx->latinLang & kLatinLangs) RUNON_LatinDistRegulation(ctx, ink, run);
  if ((ctx->euroLang & kCyrillic) && (m & RM_LETTERS)) {
    RUNON_CyrillicDistRegulation(ctx, inkc, ink, run);
  }
  if ((ctx->euroLang & kGreek) && (m & RM_LETTERS)) RUNON_GreekDistRegulation(ctx, inkc, ink, run);
  if ((ctx->euroLang & kEuro) && (m & RM_LETTERS)) RUNON_ConfirmUmlautChar(ctx, inkc, ink, run);
}

}  // namespace hwr
