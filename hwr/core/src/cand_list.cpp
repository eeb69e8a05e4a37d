// Operations on candidate lists that every recogniser shares.
#include "hwr/records.h"

namespace hwr {

uint16_t _ucMinModels[kMaxCands];
uint16_t _unMinDist[kMaxCands];
uint16_t _cModelInfo[kMaxCands];
VRKRC _tmpRC;
uint32_t _dwRecogMode;

uint32_t vrkSetRecogMode(uint32_t mode) {
  _dwRecogMode = mode;
  return mode;
}

uint32_t vrkGetRecogMode() {
  return _dwRecogMode;
}

// Entries past the current candidates hold kNoCode, kNoMatch and 0 after this, so leftovers of an
// earlier merge cannot pass for live data.
void ResetWorkArrays() {
  for (int i = 0; i < kMaxCands; i++) {
    _ucMinModels[i] = kNoCode;
    _unMinDist[i] = kNoMatch;
    _cModelInfo[i] = 0;
  }
}

static int ClampCount(int n) {
  return n < 0 ? 0 : (n > kMaxCands ? kMaxCands : n);
}

// An index outside the clamped count changes nothing and returns the stored count as it is. A
// removal shifts the later candidates down by one, and the vacated last slot keeps its old
// contents beyond count.
int RemoveOneCand(RCRESULT *result, int index) {
  int n = ClampCount(result->count);
  if (index < 0 || index >= n) return result->count;
  for (int i = index; i + 1 < n; i++) result->cand[i] = result->cand[i + 1];
  result->count = static_cast<int16_t>(n - 1);
  return result->count;
}

int RemoveDupCands(RCRESULT *result) {
  for (int i = 0; i < ClampCount(result->count); i++) {
    // After a removal j stays put, because the next candidate has just moved into slot j.
    // Advancing would skip it when three equal codes stand in a row.
    for (int j = i + 1; j < ClampCount(result->count);) {
      if (result->cand[j].code == result->cand[i].code) {
        RemoveOneCand(result, j);
      } else {
        j++;
      }
    }
  }
  return result->count;
}

void vrkSortCandidate(RCCAND *cands, int n) {
  if (n < 2) return;
  for (int pass = 0; pass < n - 1; pass++) {
    for (int i = 0; i + 1 < n; i++) {
      // The strict comparison leaves equal distances in their order, so in a merge the target's
      // candidates stay ahead of the other list's on a tie.
      if (cands[i + 1].dist < cands[i].dist) {
        RCCAND t = cands[i];
        cands[i] = cands[i + 1];
        cands[i + 1] = t;
      }
    }
  }
}

int mergeVrkResult(RCRESULT *target, const RCRESULT *other) {
  // Both lists are clamped to kMaxCands, so this holds them whole. Copying first lets target be
  // rewritten below while its old entries are still needed.
  RCCAND all[2 * kMaxCands];
  int n = 0;
  const RCRESULT *lists[2] = {target, other};
  for (const RCRESULT *r : lists) {
    for (int i = 0; i < ClampCount(r->count); i++) {
      if (r->cand[i].code != 0) all[n++] = r->cand[i];
    }
  }
  vrkSortCandidate(all, n);
  if (n > kMaxCands) n = kMaxCands;
  int kept = 0;
  for (int i = 0; i < n; i++) {
    bool dup = false;
    // The array is sorted, so the first occurrence of a code has its smallest distance and later
    // ones can be dropped.
    for (int j = 0; j < kept && !dup; j++) dup = target->cand[j].code == all[i].code;
    if (!dup) target->cand[kept++] = all[i];
  }
  target->count = static_cast<int16_t>(kept);
  ResetWorkArrays();
  for (int i = 0; i < kept; i++) {
    _ucMinModels[i] = target->cand[i].code;
    _unMinDist[i] = static_cast<uint16_t>(target->cand[i].dist);
    _cModelInfo[i] = target->cand[i].info;
  }
  return kept;
}

// Shifts distances by delta and floors them at 0. The count shrinks from the tail, so candidates
// must be in ascending distance order for the ones cut to be those pushed above kNoMatch.
void vrkAddResScore(RCRESULT *result, int delta) {
  int n = ClampCount(result->count);
  int dropped = 0;
  for (int i = 0; i < n; i++) {
    int d = result->cand[i].dist + delta;
    if (d > kNoMatch) {
      result->cand[i].dist = kNoMatch;
      result->cand[i].code = kNoCode;
      dropped++;
    } else {
      result->cand[i].dist = static_cast<int16_t>(d < 0 ? 0 : d);
    }
  }
  result->count = static_cast<int16_t>(n - dropped);
}

void SetBoundRect(RCRESULT *result, const ENGDATA *engdata) {
  // Fills all kMaxCands slots whatever count says, so unused slots get the box too.
  for (int i = 0; i < kMaxCands; i++) {
    result->cand[i].top = engdata->box.top;
    result->cand[i].left = engdata->box.left;
    result->cand[i].right = engdata->box.right;
    result->cand[i].bottom = engdata->box.bottom;
  }
}

}  // namespace hwr
