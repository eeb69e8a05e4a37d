// The segmentation matrix of one word: cell (r, c) holds the hypothesis of
// blocks r..c as one character; the best-split pass turns the upper triangle
// into accumulated distances of the best segmentation of each prefix.
#include "hwr/alloc.h"
#include "hwr/word_seg.h"

namespace hwr {

namespace {

MCELL &Cell(MCELL *cells, int r, int c, int n) {
  return cells[r * n + c];
}

int16_t Saturate(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

}  // namespace

int WORD_FillUnknown(MCELL *cells, int row, int n) {
  for (int c = row; c < n; c++) {
    MCELL &m = Cell(cells, row, c, n);
    m.cands = nullptr;
    m.dist = kNoSpan;
  }
  return 1;
}

int WORD_GetCLinMCELL(MCELL *cells, int row, int col, int n, int raw, int *value) {
  MCELL &m = Cell(cells, row, col, n);
  if (m.seg == 0) m.seg = 1;
  const int v = raw ? m.dist : m.dist * 10 / m.seg;
  if (value != nullptr) *value = v;
  return v;
}

int WORD_GetRowNthgrade(const MCELL *cells, int t, int grade, int n) {
  return cells[(n - 1 - t + grade) * n + (n - 1 - t)].seg;
}

int WORD_GetNblk(const MCELL *cells, int t, int grade, int n) {
  const int g = WORD_GetRowNthgrade(cells, t, grade, n);
  return cells[g * n + t].seg;
}

void WORD_CalcCharAccDist(MCELL *cells, int n) {
  if (cells == nullptr || n < 1) return;
  for (int t = 0; t < n; t++) {
    Cell(cells, 0, t, n).seg = 1;
    int best = 0;
    for (int i = 0; i < t; i++) {
      const int g = WORD_GetRowNthgrade(cells, i, 1, n);
      const MCELL &prefix = Cell(cells, g, i, n);
      MCELL &m = Cell(cells, i + 1, t, n);
      // Sums saturate so that a span marked impossible keeps every longer
      // path behind the possible ones.
      m.dist = Saturate(static_cast<int32_t>(m.dist) + prefix.dist);
      m.seg = static_cast<int16_t>(m.seg + 1 + prefix.seg);
      if (WORD_GetCLinMCELL(cells, i + 1, t, n, 0, nullptr) <
          WORD_GetCLinMCELL(cells, best, t, n, 0, nullptr)) {
        best = i + 1;
      }
    }
    Cell(cells, n - t, n - 1 - t, n).seg = static_cast<int16_t>(best);
  }
}

void WORD_DivideDistance(RCRESULT *result, int k) {
  if (result == nullptr || k == 0 || result->count < 1) return;
  const int d = result->cand[0].dist;
  vrkAddResScore(result, d / k - d);
}

int WORD_FreeMATRIXLST(MATRIX *list, int words) {
  if (list == nullptr) return 1;
  for (int w = 0; w < words && w < kMaxLineWords; w++) {
    MATRIX &m = list[w];
    if (m.cells != nullptr) {
      for (int r = 0; r < m.n; r++) {
        for (int c = r; c < m.n; c++) {
          MCELL &cell = Cell(m.cells, r, c, m.n);
          vrkFree(cell.cands);
          cell.cands = nullptr;
        }
      }
    }
    WORD_FreeCFORM(m.form);
    vrkFree(m.cells);
    m.form = nullptr;
    m.cells = nullptr;
    m.n = 0;
  }
  return 1;
}

}  // namespace hwr
