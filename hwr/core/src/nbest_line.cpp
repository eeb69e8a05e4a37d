// The line result: the best path of every word copied out character by
// character with a space between words; the lone-jamo penalty of Hangul
// paths and the emoticon table.
#include "hwr/nbest.h"

namespace hwr {

// Turns the segmented words of a line into one flat array of character results. Each word is
// searched for its best paths first, then the best path's characters are copied out with a space
// before each later word that has something to show. The path arrays stay reachable through this
// global after the call and are not freed here. Also held here are the score penalty that the path
// search applies to stray jamo and the lookup of known emoticons.
PATHENTRY *_pudBSegment[kMaxLineWords];
// Lowest penalised score in the present search; CalcJasoEmoPath resets it when called with index
// 0.
int nJasoPathScore = 32767;
int16_t _nUnreadBlocks;

// Each row gives its length and then its codes. CheckEmoticonSet returns the row number, so
// reordering rows changes its results.
const EmoticonRow _EmoticonSet[kEmoticonCount] = {
    {2, {0x5E, 0x5E}},
    {4, {0x28, 0x5E, 0x5E, 0x29}},
    {4, {0x5E, 0x5E, 0x3B, 0x3B}},
    {6, {0x28, 0x5E, 0x5E, 0x3B, 0x3B, 0x29}},
    {4, {0x2A, 0x5E, 0x5E, 0x2A}},
    {6, {0x28, 0x2A, 0x5E, 0x5E, 0x2A, 0x29}},
    {4, {0x3161, 0x3161, 0x3B, 0x3B}},
    {6, {0x28, 0x3161, 0x3161, 0x3B, 0x3B, 0x29}},
    {3, {0x7E, 0x2E, 0x5E}},
    {5, {0x28, 0x7E, 0x2E, 0x5E, 0x29}},
    {3, {0x3E, 0x2E, 0x3C}},
    {5, {0x28, 0x3E, 0x2E, 0x3C, 0x29}},
    {3, {0x5E, 0x2E, 0x5E}},
    {5, {0x28, 0x5E, 0x2E, 0x5E, 0x29}},
    {3, {0x315C, 0x2E, 0x315C}},
    {5, {0x28, 0x315C, 0x2E, 0x315C, 0x29}},
    {3, {0x3160, 0x2E, 0x3160}},
    {5, {0x28, 0x3160, 0x2E, 0x3160, 0x29}},
};

namespace {

bool IsConsonant(uint16_t c) {
  return c >= 0x3131 && c <= 0x314E;
}
bool IsVowel(uint16_t c) {
  return c >= 0x314F && c <= 0x3163;
}
// Runs of these vowels are judged by length in CalcJasoEmoPath, while other vowels are penalised
// one by one.
bool IsHorizontalVowel(uint16_t c) {
  return c == 0x3157 || c == 0x315C || c == 0x3160 || c == 0x3161;
}

}  // namespace

int CheckEmoticonSet(const void *, const uint16_t *codes, int count) {
  for (int i = 0; i < kEmoticonCount; i++) {
    if (_EmoticonSet[i].length != count) continue;
    int k = 0;
    while (k < count && _EmoticonSet[i].codes[k] == codes[k]) k++;
    if (k == count) return i;
  }
  return -1;
}

int CalcJasoEmoPath(const VRKRC *, const CANDSTR *entry, int score, int index) {
  if (index == 0) nJasoPathScore = 32767;
  if (entry == nullptr || entry->path == nullptr) return 32767;
  const int s = entry->seg;
  int lone = 0, breaks = 0, consRun = 0, consMark = 0, vowelRun = 0, vowelMark = 0;
  uint16_t c = 0;
  // path points to the last node of the ring, so its next is the first character.
  const BSEGMENT *node = entry->path->next;
  for (int k = 0; k < s; k++, node = node->next) {
    c = node->cands != nullptr ? node->cands->cand[0].code : 0;
    const bool last = k == s - 1;
    if (IsConsonant(c)) {
      consRun++;
      consMark = k;
    } else {
      // A mark of 0 means none, so a consonant in the first position causes no break. Nor does a
      // change at the final character.
      if (consMark > 0) {
        consMark = 0;
        if (!last) breaks++;
      }
      // A single consonant is penalised, a run of two or more is not, which lets repeated jamo
      // through.
      if (consRun == 1) lone++;
      consRun = 0;
    }
    if (IsHorizontalVowel(c)) {
      vowelRun++;
      vowelMark = k;
      // The run is still open; its length is judged at the next code of another kind or after the
      // loop.
      continue;
    }
    if (IsVowel(c)) {
      lone++;
      vowelMark = k;
    }
    if (vowelMark > 0) {
      vowelMark = 0;
      if (!last) breaks++;
    }
    if (vowelRun == 1) lone++;
    vowelRun = 0;
  }
  // A run that reaches the end of the word is closed here; the clusters 0x3133 and 0x3144 and the
  // vowel 0x3157 are let off.
  if (consRun == 1 && c != 0x3133 && c != 0x3144) lone++;
  if (vowelRun == 1 && c != 0x3157) lone++;
  if (lone == 0 && breaks == 0) return score;
  int64_t v = score;
  // Each lone jamo costs a factor of 1.395 and each break 1.02, rounded down: 100 with one of both
  // becomes 139, then 141. Stopping above 32767 keeps the product small.
  for (int i = 0; i < lone && v <= 32767; i++) v = v * 279 / 200;
  for (int i = 0; i < breaks && v <= 32767; i++) v = v * 51 / 50;
  const int result = v > 32767 ? 32767 : static_cast<int>(v);
  // Only a path at least as good as the best penalised one keeps its score; the others get the
  // worst value.
  if (result > nJasoPathScore) return 32767;
  nJasoPathScore = result;
  return result;
}

// Returns 1 once the ring has been walked round, 0 if there is no path or the room runs out;
// characters already written stay counted in *filled.
int WORD_BSEGMENT2RCRESULT(const PATHENTRY *paths, int, RCRESULT *out, int *filled, int capacity) {
  if (paths == nullptr || paths[0].first == nullptr) return 0;
  const BSEGMENT *first = paths[0].first;
  const BSEGMENT *node = first;
  for (;;) {
    // A span that reads as nothing writes no character; the rest of the
    // line stands.
    if (node->cands != nullptr && node->cands->count > 0) {
      if (*filled >= capacity) return 0;
      out[(*filled)++] = *node->cands;
    }
    node = node->next;
    if (node == nullptr) return 0;
    if (node == first) return 1;
  }
}

namespace {

// The blocks of a word that the characters of its best path cover.
int ReadBlocks(const PATHENTRY *paths) {
  if (paths == nullptr || paths[0].first == nullptr) return 0;
  int blocks = 0;
  const BSEGMENT *node = paths[0].first;
  do {
    if (node->cands != nullptr && node->cands->count > 0) blocks += node->last - node->first + 1;
    node = node->next;
  } while (node != nullptr && node != paths[0].first);
  return blocks;
}

}  // namespace

int WORD_MATRIX2RCRESULT(const VRKRC *ctx, MATRIX *list, int words, RCRESULT *out, int capacity) {
  const int w = words < kMaxLineWords ? words : kMaxLineWords;
  const int paths = static_cast<int>(_udRecParam & 0xFFFF);
  int covered[kMaxLineWords];
  int unread = 0;
  // All words are searched before any is written, so the unread count covers the whole line even
  // if the output fills up early. A word whose search failed counts all its blocks as unread.
  for (int i = 0; i < w; i++) {
    _pudBSegment[i] = WORD_FindNthPath(ctx, list[i].cells, list[i].form, list[i].n, paths);
    covered[i] = ReadBlocks(_pudBSegment[i]);
    unread += list[i].n - covered[i];
  }
  _nUnreadBlocks = static_cast<int16_t>(unread);
  int count = 0;
  for (int i = 0; i < w; i++) {
    // A word that reads as nothing is left out with its space.
    if (covered[i] == 0) continue;
    if (count > 0) {
      if (count >= capacity) return count;
      const RCCAND &prev = out[count - 1].cand[0];
      RCRESULT &space = out[count];
      space.count = 1;
      // The space takes the height of the character before it and a sliver to its right: after
      // right = 40 it spans 41 to 42.
      space.cand[0] = RCCAND{32,
                             0,
                             0,
                             prev.top,
                             static_cast<int16_t>(prev.right + 1),
                             static_cast<int16_t>(prev.right + 2),
                             prev.bottom};
      if (++count >= capacity) return count;
    }
    if (WORD_BSEGMENT2RCRESULT(_pudBSegment[i], paths, out, &count, capacity) == 0) return count;
  }
  return count;
}

}  // namespace hwr
