// Best-first search for the N best segmentation paths of one word: partial
// paths on a list sorted by mean distance per character, complete paths
// collected in the order they come off the list.
#include "hwr/alloc.h"
#include "hwr/baseline.h"
#include "hwr/klib.h"
#include "hwr/nbest.h"

namespace hwr {

// Finds the cheapest ways to cut a word's blocks into characters. Cell (i, j) of an n by n matrix
// holds the reading of blocks i to j; partial paths are taken from the front of a sorted list,
// extended by each usable span from their next block, and put back. A path that reaches block n is
// scored and moved to this global array. If the search is not run or finds nothing, a path is
// traced back through the graded matrix instead. Character results are borrowed from the cells,
// while path nodes belong to whoever holds the ring.
UDPATH _udPaths[kMaxFoundPaths];
uint32_t _udRecParam = kPathsPerWord;
// Becomes -1 when an allocation fails and is cleared at the start of each expansion.
int16_t _nError;

namespace {

constexpr uint32_t kJamoMix = 0x3;
constexpr uint32_t kSyllableBits = 0x30;
constexpr uint32_t kLoneJamoBits = 0x10000001;
constexpr uint32_t kLetterBits = 0xC0;
// In units of path score, which is ten times the mean distance, so this is 1.5 of mean distance.
constexpr int kSecondPathMargin = 15;

template <typename T>
T *AllocZero(size_t n) {
  T *p = static_cast<T *>(vrkAlloc(sizeof(T) * n));
  if (p != nullptr) KLIB_memset(p, 0, static_cast<uint32_t>(sizeof(T) * n));
  return p;
}

int Cap(int v) {
  return v > 32767 ? 32767 : v;
}

// Frees one search entry with its ring.
void FreeEntry(CANDSTR *e) {
  WORD_FreeBSEGMENT(e->path);
  vrkFree(e);
}

}  // namespace

// A ring is held by its last node, whose next is the first, so appending needs no walk. The new
// last node is returned; getting the old one back means the allocation failed, and callers test
// for that.
BSEGMENT *WORD_InsertBSEGMENT(BSEGMENT *last, int first, int lastBlock, RCRESULT *cands) {
  BSEGMENT *node = AllocZero<BSEGMENT>(1);
  if (node == nullptr) {
    _nError = -1;
    return last;
  }
  node->first = static_cast<int16_t>(first);
  node->last = static_cast<int16_t>(lastBlock);
  node->cands = cands;
  if (last == nullptr) {
    node->next = node;
  } else {
    node->next = last->next;
    last->next = node;
  }
  return node;
}

BSEGMENT *WORD_CopyBSEGMENT(const BSEGMENT *last) {
  if (last == nullptr) return nullptr;
  BSEGMENT *copy = nullptr;
  // Starting behind the last node keeps the characters in order, and the returned node is again
  // the last.
  const BSEGMENT *node = last->next;
  for (;;) {
    BSEGMENT *added = WORD_InsertBSEGMENT(copy, node->first, node->last, node->cands);
    if (added == copy) {
      WORD_FreeBSEGMENT(copy);
      return nullptr;
    }
    copy = added;
    if (node == last) break;
    node = node->next;
  }
  return copy;
}

// Any node of the ring will do as the start. The character results are left alone, since copied
// paths share them.
int WORD_FreeBSEGMENT(BSEGMENT *ring) {
  if (ring == nullptr) return 0;
  BSEGMENT *node = ring->next;
  while (node != ring) {
    BSEGMENT *next = node->next;
    vrkFree(node);
    node = next;
  }
  vrkFree(ring);
  return 1;
}

// Stops at the first empty entry; WORD_FindNthPath allocates one zeroed entry more than asked for
// as that end mark.
int WORD_FreeBSEGMENTlst(PATHENTRY *paths, int count) {
  if (paths == nullptr) return 0;
  for (int i = 0; i < count && paths[i].first != nullptr; i++) WORD_FreeBSEGMENT(paths[i].first);
  vrkFree(paths);
  return 1;
}

int WORD_GetNCLinCANDSTR(CANDSTR *entry) {
  if (entry == nullptr) return 32767;
  // Guards the division below, and the change stays in the entry.
  if (entry->seg == 0) entry->seg = 1;
  return entry->dist / entry->seg;
}

// Sorts by mean distance, so a long path is not held back by its length: 90 over three characters
// ranks as 30. Equal keys keep their order of arrival. The entry may be freed here, so the caller
// must not touch it afterwards.
CANDSTR *WORD_InsertionSort(CANDSTR *list, CANDSTR *entry) {
  if (list == nullptr) return entry;
  const int key = WORD_GetNCLinCANDSTR(entry);
  if (key < WORD_GetNCLinCANDSTR(list)) {
    entry->next = list;
    return entry;
  }
  CANDSTR *p = list;
  int position = 1;
  while (p->next != nullptr && key >= WORD_GetNCLinCANDSTR(p->next)) {
    p = p->next;
    if (++position >= kMaxSearchList) {
      // The list is full: the entry is dropped and the list cut behind p.
      WORD_FreeCANDSTR(p->next);
      p->next = nullptr;
      FreeEntry(entry);
      return list;
    }
  }
  entry->next = p->next;
  p->next = entry;
  return list;
}

// Adds one new entry for each usable span that begins at start. The given path is copied each time
// and stays with the caller, because several extensions grow from it.
CANDSTR *WORD_NextExpansion(CANDSTR *list, const MCELL *cells, int start, int dist, int seg,
                            BSEGMENT *path, int n) {
  _nError = 0;
  if (cells == nullptr || start >= n) return list;
  for (int j = start; j < n; j++) {
    RCRESULT *cands = cells[start * n + j].cands;
    if (cands == nullptr) continue;
    const int d = cands->cand[0].dist;
    if (d == kNoSpan || dist + d > kNoSpan) continue;
    CANDSTR *e = AllocZero<CANDSTR>(1);
    BSEGMENT *copy = nullptr;
    bool ok = e != nullptr;
    if (ok && path != nullptr) {
      copy = WORD_CopyBSEGMENT(path);
      ok = copy != nullptr;
    }
    if (ok) {
      BSEGMENT *extended = WORD_InsertBSEGMENT(copy, start, j, cands);
      ok = extended != copy;
      copy = extended;
    }
    if (!ok) {
      WORD_FreeBSEGMENT(copy);
      vrkFree(e);
      _nError = -1;
      // Entries added before the failure remain in the list for the caller to free.
      return list;
    }
    // The next character starts behind block j; a value of n marks a complete path.
    e->nextBlock = static_cast<int16_t>(j + 1);
    e->dist = static_cast<int16_t>(dist + d);
    e->seg = static_cast<int16_t>(seg + 1);
    e->path = copy;
    list = WORD_InsertionSort(list, e);
  }
  return list;
}

int WORD_FreeCANDSTR(CANDSTR *list) {
  int all = 1;
  while (list != nullptr) {
    CANDSTR *next = list->next;
    if (list->path == nullptr) all = 0;
    FreeEntry(list);
    list = next;
  }
  return all;
}

BSEGMENT *WORD_MakeBSEGMENTlist(const MCELL *cells, BSEGMENT *ring, int lastBlock, int grade,
                                int n) {
  int16_t starts[kMaxWordBlocks + 1];
  int16_t ends[kMaxWordBlocks + 1];
  int spans = 0;
  // Walks from the last block to the first: with five blocks, a character over 3 to 4 is found
  // before one over 0 to 2. As g is at most t, each round moves left.
  for (int t = lastBlock; t >= 0 && spans <= kMaxWordBlocks;) {
    const int g = WORD_GetRowNthgrade(cells, t, grade, n);
    if (g < 0 || g > t) break;
    starts[spans] = static_cast<int16_t>(g);
    ends[spans] = static_cast<int16_t>(t);
    spans++;
    t = g - 1;
  }
  // The spans were found from right to left, so they are added in reverse. Unlike the insertion
  // routine, this function returns the first node.
  for (int s = spans - 1; s >= 0; s--) {
    BSEGMENT *added =
        WORD_InsertBSEGMENT(ring, starts[s], ends[s], cells[starts[s] * n + ends[s]].cands);
    if (added == ring) {
      WORD_FreeBSEGMENT(ring);
      return nullptr;
    }
    ring = added;
  }
  return ring != nullptr ? ring->next : nullptr;
}

namespace {

// The first block from a on at which a character can start, or n.
int FirstLiveBlock(const MCELL *cells, int a, int n) {
  for (; a < n; a++) {
    for (int j = a; j < n; j++) {
      const RCRESULT *cands = cells[a * n + j].cands;
      if (cands != nullptr && cands->cand[0].dist != kNoSpan) return a;
    }
  }
  return n;
}

// Best-first collection of up to ten complete paths into _udPaths; returns
// how many. With skips, a block at which no character can start is passed
// over, so that a word with a block nothing reads still has paths.
int CollectPaths(const VRKRC *ctx, const MCELL *cells, int n, int level, bool skips) {
  int found = 0;
  const int start = skips ? FirstLiveBlock(cells, 0, n) : 0;
  CANDSTR *list = WORD_NextExpansion(nullptr, cells, start, 0, 0, nullptr, n);
  while (list != nullptr && found < kMaxFoundPaths) {
    CANDSTR *head = list;
    // The best entry is detached first, so expansions sort into the remaining list and the entry
    // can be freed on its own.
    list = head->next;
    head->next = nullptr;
    if (skips && _nError != -1)
      head->nextBlock = static_cast<int16_t>(FirstLiveBlock(cells, head->nextBlock, n));
    if (head->nextBlock < n && _nError != -1) {
      list = WORD_NextExpansion(list, cells, head->nextBlock, head->dist, head->seg, head->path, n);
      FreeEntry(head);
      continue;
    }
    if (head->path == nullptr) {
      vrkFree(head);
      break;
    }
    if (head->seg == 0) head->seg = 1;
    // Ten times the mean keeps one decimal place: 90 over three characters scores 300. At level 2
    // or more each character adds 8, which makes 324 and favours fewer characters.
    int score = head->dist * 10 / head->seg;
    if (_nError != -1 && level >= 2) {
      if (head->seg > 1) score = CalcJasoEmoPath(ctx, head, score, found);
      score += 8 * head->seg;
    }
    _udPaths[found] = UDPATH{head->path->next, head->seg, static_cast<int16_t>(Cap(score))};
    // The ring now belongs to _udPaths, so just the entry is freed and not its path.
    vrkFree(head);
    found++;
  }
  // Partial paths left over when enough complete ones were found still own their rings.
  WORD_FreeCANDSTR(list);
  return found;
}

}  // namespace

PATHENTRY *WORD_FindNthPath(const VRKRC *ctx, MCELL *cells, const CFORM *form, int n, int paths) {
  if (cells == nullptr || n < 1 || paths < 1) return nullptr;
  // Counts how many of the three jamo and syllable settings are on, from 0 to 3; it steers the
  // scoring above and the swap below.
  const int level = ((ctx->option & kJamoMix) ? 1 : 0) + ((ctx->recMode & kSyllableBits) ? 1 : 0) +
                    ((ctx->recMode & kLoneJamoBits) ? 1 : 0);
  PATHENTRY *out = AllocZero<PATHENTRY>(static_cast<size_t>(paths) + 1);
  if (out == nullptr) return nullptr;
  int found = 0;
  if (paths > 1) {
    found = CollectPaths(ctx, cells, n, level, false);
    // No complete path: a block that nothing reads would lose the word, and
    // with it the line; the word is read around it instead.
    if (found == 0 && _nError != -1) found = CollectPaths(ctx, cells, n, level, true);
  }
  if (found == 0) {
    out[0].first = WORD_MakeBSEGMENTlist(cells, nullptr, n - 1, 1, n);
    const int g = WORD_GetRowNthgrade(cells, n - 1, 1, n);
    const MCELL &last = cells[g * n + (n - 1)];
    // A cell without a character count gives its whole distance rather than dividing by zero.
    out[0].score = static_cast<int16_t>(last.seg > 0 ? last.dist / last.seg : last.dist);
    return out;
  }
  const int kept = found < paths ? found : paths;
  // Only the first kept places need the lowest scores in order, so the sort stops there, yet it
  // searches all found paths.
  for (int i = 0; i < kept; i++) {
    for (int k = i + 1; k < found; k++) {
      if (_udPaths[k].score < _udPaths[i].score) {
        const UDPATH t = _udPaths[i];
        _udPaths[i] = _udPaths[k];
        _udPaths[k] = t;
      }
    }
    out[i] = PATHENTRY{_udPaths[i].first, _udPaths[i].score};
  }
  if (_nError == 0 && (ctx->recMode & kLetterBits)) {
    ARPOST_BaseLinePostProcess(ctx, _udPaths, found, form);
  }
  // Among close scores the path with fewer characters goes first: 312 with three characters
  // overtakes 300 with four. Both entries exist in out, since the search runs only for two paths
  // or more.
  if (level <= 1 && found >= 2 && _udPaths[1].score - _udPaths[0].score <= kSecondPathMargin &&
      _udPaths[1].seg < _udPaths[0].seg) {
    const PATHENTRY t = out[0];
    out[0] = out[1];
    out[1] = t;
  }
  // Paths not handed out have no other owner. The first kept rings now belong to out and go with
  // WORD_FreeBSEGMENTlst, after which _udPaths must not be followed.
  for (int i = kept; i < found; i++) {
    WORD_FreeBSEGMENT(_udPaths[i].first);
    _udPaths[i].first = nullptr;
  }
  return out;
}

}  // namespace hwr
