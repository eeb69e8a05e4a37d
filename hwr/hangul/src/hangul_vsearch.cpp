// The vowel search: runs, the automaton, the breadth-first tree of chains and
// the hypotheses written for every chain that the vowel rules accept.
#include "hwr/hangul_vsearch.h"

#include <string.h>

#include "hwr/geometry.h"
#include "hwr/preprocess.h"
#include "vowel_rules.h"

namespace hwr {

// Finds where the vowel may lie in the sampled points. SRCH_SearchVowel cuts the strokes into
// horizontal and vertical runs, adds shortened twins of some, and grows a tree of run chains, each
// node keeping its automaton state in the type field. Evaluate turns a node into its chain and
// offers the vowels of that state to SRCH_VerifyPutVowel, which checks positions and writes a
// hypothesis into the next free slot of _udJungCand. The run table, node stack and chain buffer
// are shared globals that a new search overwrites, while the hypotheses stay for the later stages.
HVSEGMENT _udHVsegment[kMaxHVSegments];
int _cHVsegment;
HVSEGMENT _udSegStack[kMaxSegNodes];
HVSEGMENT _udStrokeStack[kMaxChain];
JUNGCAND _udJungCand[kMaxJungCand];
int _cJungCand;

namespace {

constexpr uint32_t kModeLoneVowel = 0x10000000;
constexpr int kSplitMarker = 0xF;

// Transitions of the automaton: {state, on horizontal, on vertical}.
const int16_t kTransitions[][3] = {
    {0, 832, 896}, {832, 1, 768}, {896, 512, 2}, {1, 0, 320},   {2, 576, 0},
    {3, 128, 640}, {128, 0, 160}, {320, 0, 352}, {416, 0, 448}, {512, 128, 544},
    {544, 416, 0}, {640, 0, 672}, {768, 3, 800},
};

// The vowels a final state is tried as, in order; after the first, the rest
// are tried even when one is rejected by a consonant box when `all` is set.
struct StateVowels {
  int16_t state;
  int16_t codes[4];
  bool all;
};
const StateVowels kStateVowels[] = {
    {3, {64, 0, 0, 0}, false},       {512, {64, 384, 0, 0}, false},
    {544, {96, 480, 0, 0}, false},   {768, {192, 864, 608, 896}, true},
    {800, {224, 704, 736, 0}, true},
};

bool AppendRun(int first, int last, int stroke, int type) {
  if (_cHVsegment >= kMaxHVSegments) return false;
  HVSEGMENT &r = _udHVsegment[_cHVsegment];
  r = {static_cast<int8_t>(first),       static_cast<int8_t>(last),
       static_cast<int8_t>(stroke),      -1,
       static_cast<int8_t>(_cHVsegment), 0,
       static_cast<int16_t>(type)};
  _cHVsegment++;
  return true;
}

int StrokeOfPoint(const PREPDATA *d, int point) {
  for (int k = 0; k < d->nStroke; k++) {
    if (point < d->strokeStart[k + 1]) return k;
  }
  return d->nStroke - 1;
}

int Box(const PREPDATA *d, int start, int end, KRECT *box) {
  PREP_GetBoundingRectangleB(d->points, start, end, box);
  return end > start;
}

bool Elongated(const KRECT &b) {
  const int w = b.right - b.left, h = b.bottom - b.top;
  return w > 5 * h || h > 5 * w;
}

// Initial at most 8 strokes, final at most 7, shared strokes counted in both.
bool StrokeCountsPass(const PREPDATA *d, const JUNGCAND &h) {
  const int cho = h.firstStroke + (h.firstPoint > d->strokeStart[h.firstStroke] ? 1 : 0);
  const int jong =
      d->nStroke - 1 - h.lastStroke + (h.lastPoint < d->strokeStart[h.lastStroke + 1] - 1 ? 1 : 0);
  return cho <= 8 && jong <= 7;
}

void StoreRuns(JUNGCAND &h, const HVSEGMENT *chain, int len) {
  h.nRun = static_cast<int16_t>(len);
  for (int k = 0; k < len && k < kMaxChain; k++) {
    h.runFirst[k] = chain[k].first;
    h.runLast[k] = chain[k].last;
  }
}

// For syllables such as 거 and 버, whose consonant runs into the vowel's
// bar: a copy of the hypothesis just counted, cut where the bar passes the
// initial box's right edge.
void SRCH_AddKEO_BEOSegment(const PREPDATA *d, const HVSEGMENT *chain, const KRECT &cho) {
  if (_cJungCand >= kMaxJungCand || _cJungCand == 0) return;
  const HVSEGMENT &r = chain[0];
  // The cut needs an inner point, and a run of two points has none.
  if (r.stroke == 0 || r.last - r.first + 1 <= 2) return;
  const int edge = cho.right;
  // The run's second point may not lie beyond the edge and its last must lie at least 5 past it,
  // otherwise nothing is cut.
  if (d->points[r.first + 1].x > edge || d->points[r.last].x < edge + 5) return;
  int at = -1, best = 0;
  for (int i = r.first + 1; i < r.last; i++) {
    const int dist = d->points[i].x > edge ? d->points[i].x - edge : edge - d->points[i].x;
    if (at < 0 || dist < best) {
      at = i;
      best = dist;
    }
  }
  JUNGCAND h = _udJungCand[_cJungCand - 1];
  h.lastChoPoint = static_cast<int8_t>(at);
  h.firstPoint = static_cast<int8_t>(at);
  h.runFirst[0] = static_cast<int16_t>(at);
  // The vowel codes are multiples of 32, so the low bits are free for the marker; the result
  // listing masks them off again.
  h.code = static_cast<int16_t>(h.code | kSplitMarker);
  if (!StrokeCountsPass(d, h)) return;
  _udJungCand[_cJungCand++] = h;
}

bool IsSplitVowel(int code) {
  return code >= 192 && code <= 352;
}

int Evaluate(const VRKRC *rc, const PREPDATA *d, int node) {
  int len = 0;
  HVSEGMENT reversed[kMaxChain];
  // Parents lead from the leaf to the root, so the chain is gathered backwards and then turned
  // round.
  for (int n = node; n >= 0 && len < kMaxChain; n = _udSegStack[n].parent)
    reversed[len++] = _udSegStack[n];
  for (int k = 0; k < len; k++) _udStrokeStack[k] = reversed[len - 1 - k];
  const int state = _udSegStack[node].type;
  for (const StateVowels &sv : kStateVowels) {
    if (sv.state != state) continue;
    for (int k = 0; k < 4 && sv.codes[k] != 0; k++) {
      const int r = SRCH_VerifyPutVowel(rc, d, _udStrokeStack, len, sv.codes[k]);
      // A 2 says that a consonant box did not fit, which ends the trials; with all set, this holds
      // only for the first vowel.
      if (r == 2 && (k == 0 || !sv.all)) return r;
    }
    return 1;
  }
  // A state without a list of its own is itself the vowel code.
  return SRCH_VerifyPutVowel(rc, d, _udStrokeStack, len, state);
}

}  // namespace

int SRCH_PutHVSegment(const PREPDATA *sampled) {
  _cHVsegment = 0;
  for (int k = 0; k < sampled->nStroke; k++) {
    const int s = sampled->strokeStart[k], e = sampled->strokeStart[k + 1];
    for (int i = s; i < e - 1;) {
      const int t = sampled->segType[i];
      // A run's last point is the end of its last segment, where the next
      // run of the stroke may start.
      if (t == kSegSlant) {
        // A slant is entered twice over the same points, so that a chain can use it either way.
        if (!AppendRun(i, i + 1, k, kSegHoriz) || !AppendRun(i, i + 1, k, kSegVert)) return 0;
        i++;
      } else if (t == kSegHoriz || t == kSegVert) {
        int j = i;
        while (j + 1 < e - 1 && sampled->segType[j + 1] == t) j++;
        if (_cHVsegment >= kMaxHVSegments - 1 || !AppendRun(i, j + 1, k, t)) return 0;
        i = j + 1;
      } else {
        i++;
      }
    }
  }
  return 1;
}

void SRCH_ExpandHVSegment(const PREPDATA *sampled) {
  if (_cHVsegment < 2 || _cHVsegment >= kMaxHVSegments) return;
  const KPOINTB *P = sampled->points;
  const int lastPoint = sampled->nPoint - 1;
  for (int i = 0; i < _cHVsegment && _cHVsegment < kMaxHVSegments; i++) {
    HVSEGMENT &r = _udHVsegment[i];
    // Only a vertical run of five or more points that ends low, with at least three points after
    // it, gets a twin.
    if (r.type != kSegVert || r.last - r.first + 1 <= 4 || lastPoint - r.last <= 2 ||
        P[r.last].y <= 54) {
      continue;
    }
    int bend = -1;
    // The search goes back from the end, so the bend nearest the end wins. Starting two short
    // keeps t + 2 within the run.
    for (int t = r.last - 2; t > r.first; t--) {
      const int in = newGetTwoPtAngleB(&P[t - 1], &P[t]);
      if (in - newGetTwoPtAngleB(&P[t], &P[t + 1]) > 24 &&
          in - newGetTwoPtAngleB(&P[t + 1], &P[t + 2]) > 24) {
        bend = t;
        break;
      }
    }
    if (bend < 0) continue;
    memmove(&_udHVsegment[i + 2], &_udHVsegment[i + 1], (_cHVsegment - i - 1) * sizeof(HVSEGMENT));
    // The shortened run stays at i and the full copy follows directly; SRCH_SearchVowel knows the
    // pair by their equal first points and types.
    _udHVsegment[i + 1] = r;
    r.last = static_cast<int8_t>(bend);
    _cHVsegment++;
    i++;  // the full copy just inserted
  }
  for (int i = 0; i < _cHVsegment; i++) _udHVsegment[i].index = static_cast<int8_t>(i);
}

int SRCH_GetNextState(int state, int type) {
  for (const auto &t : kTransitions) {
    if (t[0] == state) return type == kSegHoriz ? t[1] : type == kSegVert ? t[2] : 0;
  }
  return 0;
}

int SRCH_VerifyPutVowel(const VRKRC *rc, const PREPDATA *d, const HVSEGMENT *chain, int len,
                        int code) {
  if (_cJungCand >= kMaxJungCand || len < 1) return 0;
  // The slot is filled in place but joins the list only when _cJungCand is raised, so a return
  // before that discards it.
  JUNGCAND &h = _udJungCand[_cJungCand];
  VowelView v{d, chain, len, {}, {}, {}, 0};
  const HVSEGMENT &first = chain[0], &last = chain[len - 1];

  if (rc->recMode & kModeLoneVowel) {
    memset(&h, 0, sizeof(h));
    h.firstStroke = first.stroke;
    h.lastStroke = last.stroke;
    h.firstPoint = first.first;
    h.lastPoint = last.last;
    h.code = static_cast<int16_t>(code);
    h.score = static_cast<int16_t>(SRCH_AddShapeConfirmPenalty(v, code));
    if (StrokeCountsPass(d, h)) {
      StoreRuns(h, chain, len);
      _cJungCand++;
      if (IsSplitVowel(code)) SRCH_AddKEO_BEOSegment(d, chain, v.cho);
      return 1;
    }
  }

  // An initial needs at least three points ahead of the vowel.
  if (first.first < 3) return 0;
  int start = first.first, end = last.last;
  const int startStroke = StrokeOfPoint(d, start), endStroke = StrokeOfPoint(d, end);
  const int strokeFirst = d->strokeStart[startStroke];
  const int endStrokeLast = d->strokeStart[endStroke + 1] - 1;
  // An end one point short of its stroke's end, or a start one point after its stroke's start, is
  // moved there, so that no single point is left to a neighbour.
  if (end == endStrokeLast - 1) end = endStrokeLast;
  if (start == strokeFirst + 1) start = strokeFirst;
  const bool startsStroke = start == strokeFirst;

  // When the vowel begins inside a stroke its first point is shared, so the initial's box includes
  // it.
  Box(d, 0, startsStroke ? start : start + 1, &v.cho);
  if (v.cho.right - v.cho.left < 4 || v.cho.bottom - v.cho.top < 4) return 2;
  Box(d, start, end + 1, &v.jung);
  if (!SRCH_VerifyChoJungPosition(v, code)) return 1;

  const int lastPoint = d->nPoint - 1;
  const bool endsStroke = end == endStrokeLast;
  // Three or more points after the vowel form a final; one or two are taken into the vowel.
  if (lastPoint - end > 2) {
    v.jongStart = endsStroke ? end + 1 : end;
    Box(d, v.jongStart, d->nPoint, &v.jong);
    if (!SRCH_VerifyJungJongPosition(v, code)) return 2;
  } else {
    end = lastPoint;
    // A top of -1 marks the absence of a final and is tested before the final's shape is judged.
    v.jong = {-1, 0, 0, 0};
    v.jongStart = d->nPoint;
  }
  if (!SRCH_VerifyPosition(v, code)) return 1;

  memset(&h, 0, sizeof(h));
  h.firstStroke = static_cast<int8_t>(startStroke);
  h.lastStroke = static_cast<int8_t>(StrokeOfPoint(d, end));
  h.firstPoint = static_cast<int8_t>(start);
  h.code = static_cast<int16_t>(code);
  int penalty = SRCH_AddShapeConfirmPenalty(v, code);
  if (Elongated(v.cho)) penalty += 12;
  if (v.jong.top >= 0 && Elongated(v.jong)) penalty += 12;
  h.score = static_cast<int16_t>(penalty);

  if (startsStroke) {
    h.lastChoPoint = static_cast<int8_t>(start - 1);
  } else if (start - strokeFirst != 2 || d->segType[strokeFirst] != kSegNone ||
             d->segType[strokeFirst + 1] != kSegNone) {
    h.lastChoPoint = static_cast<int8_t>(start);
  } else {
    // The two segments ahead of the vowel in its stroke have no direction, so their points are
    // left out of the initial: strokeFirst = 10 and start = 12 give 9.
    h.lastChoPoint = static_cast<int8_t>(strokeFirst - 1);
  }
  const int strokeLast = d->strokeStart[h.lastStroke + 1] - 1;
  if (end == strokeLast) {
    h.firstJongPoint = static_cast<int8_t>(end + 1);
  } else if (strokeLast - end == 2 && d->segType[end] == kSegNone &&
             d->segType[end + 1] == kSegNone) {
    // The mirror case: after two segments without direction the vowel takes all but the stroke's
    // last point, and the final begins with the next stroke.
    end = strokeLast - 1;
    h.firstJongPoint = static_cast<int8_t>(strokeLast + 1);
  } else {
    h.firstJongPoint = static_cast<int8_t>(end);
  }
  h.lastPoint = static_cast<int8_t>(end);

  if (StrokeCountsPass(d, h)) {
    StoreRuns(h, chain, len);
    _cJungCand++;
    if (IsSplitVowel(code)) SRCH_AddKEO_BEOSegment(d, chain, v.cho);
  }
  return 1;
}

int SRCH_SearchVowel(const VRKRC *rc, const PREPDATA *sampled) {
  _cJungCand = 0;
  if (!SRCH_PutHVSegment(sampled)) return 0;
  SRCH_ExpandHVSegment(sampled);
  for (int i = 0; i < _cHVsegment; i++) {
    const HVSEGMENT &run = _udHVsegment[i];
    int nodes = 1;
    _udSegStack[0] = run;
    _udSegStack[0].parent = -1;
    _udSegStack[0].passed = 0;
    _udSegStack[0].type = static_cast<int16_t>(run.type == kSegHoriz ? 832 : 896);
    // Zero means that the hypothesis table is full or the run begins too early, so no chain is
    // grown from it.
    if (Evaluate(rc, sampled, 0) == 0) continue;
    if (run.type == kSegVert && i + 1 < _cHVsegment && _udHVsegment[i + 1].type == kSegVert &&
        _udHVsegment[i + 1].first == run.first) {
      continue;  // the short twin of an expanded run
    }
    int levelStart = 0, levelEnd = 1;
    // Each level adds one run to the chains of the level before, so a chain holds at most
    // kMaxChain runs.
    for (int level = 0; level < kMaxChain - 1; level++) {
      for (int r = levelStart; r < levelEnd; r++) {
        const HVSEGMENT parent = _udSegStack[r];
        int tried = 0;
        for (int c = parent.index + 1; c <= parent.index + 3 && c < _cHVsegment; c++) {
          const HVSEGMENT &cand = _udHVsegment[c];
          // Runs with the same first point are two readings of one piece, so one cannot follow the
          // other.
          if (cand.first == parent.first) continue;
          // A chain can move on to the next stroke but not past it.
          if (cand.stroke > parent.stroke + 1) break;
          const int state = SRCH_GetNextState(parent.type, cand.type);
          const int length = cand.last - cand.first;
          const int passed = parent.passed + tried;
          tried += length;
          if (state != 0) {
            // A full node table ends the whole search with 0, and vrkRecognizeHangul then fails
            // too.
            if (nodes >= kMaxSegNodes - 1) return 0;
            HVSEGMENT &n = _udSegStack[nodes];
            n = cand;
            n.parent = static_cast<int8_t>(r);
            n.passed = static_cast<int8_t>(passed > 127 ? 127 : passed);
            n.type = static_cast<int16_t>(state);
            // States 1 and 2 are waypoints that stand for no vowel.
            if (state > 2) Evaluate(rc, sampled, nodes);
            if (c + 1 < _cHVsegment && _udHVsegment[c + 1].first == cand.first &&
                _udHVsegment[c + 1].type == cand.type) {
              // The full twin reuses the node of its shortened one: both ends are tried, and
              // longer chains grow from the full run.
              n.last = _udHVsegment[c + 1].last;
              n.index = _udHVsegment[c + 1].index;
              if (state > 2) Evaluate(rc, sampled, nodes);
              tried -= length;
              c++;
            }
            nodes++;
          }
          // Once the runs looked at add up to more than 3 segments, those further on are not
          // tried.
          if (tried > 3) break;
        }
      }
      levelStart = levelEnd;
      levelEnd = nodes;
      if (levelStart == levelEnd) break;
    }
  }
  return 1;
}

}  // namespace hwr
