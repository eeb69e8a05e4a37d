// Least-squares refinement of a fitted calibration: the axis-aligned
// ellipsoid through the working set's samples that best meets them, found in
// the trial's own normalised frame. The growth fit places each axis's radius
// by the single sample of largest magnitude, so sensor noise of a fraction of
// a percent moves a radius by several percent; every sample weighs in here.
// The refinement stands only where it is well posed and stays near the trial.
#include <math.h>

#include "rsk_internal.h"

namespace {

constexpr int kTerms = 6;  // u^2, v^2, w^2, u, v, w

// Solves m x = b in place by elimination with partial pivoting; false when
// the system is (nearly) singular.
bool solve(double m[kTerms][kTerms], double b[kTerms], double x[kTerms]) {
  for (int col = 0; col < kTerms; ++col) {
    int pivot = col;
    for (int r = col + 1; r < kTerms; ++r)
      if (fabs(m[r][col]) > fabs(m[pivot][col])) pivot = r;
    if (fabs(m[pivot][col]) < 1e-9) return false;
    if (pivot != col) {
      for (int k = 0; k < kTerms; ++k) {
        double t = m[col][k];
        m[col][k] = m[pivot][k];
        m[pivot][k] = t;
      }
      double t = b[col];
      b[col] = b[pivot];
      b[pivot] = t;
    }
    for (int r = col + 1; r < kTerms; ++r) {
      double f = m[r][col] / m[col][col];
      for (int k = col; k < kTerms; ++k) m[r][k] -= f * m[col][k];
      b[r] -= f * b[col];
    }
  }
  for (int r = kTerms - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < kTerms; ++k) s -= m[r][k] * x[k];
    x[r] = s / m[r][r];
  }
  return true;
}

}  // namespace

bool rsk_refine(RskCal *trial, const int16_t samples[][3], int n) {
  if (n < 2 * kTerms) return false;
  double o[3], s[3];
  for (int c = 0; c < 3; ++c) {
    o[c] = trial->axis[c].offset;
    s[c] = trial->axis[c].scale;
    if (s[c] <= 0) return false;
  }
  // Normal equations of a u^2 + b v^2 + c w^2 + d u + e v + f w = 1.
  double m[kTerms][kTerms] = {}, rhs[kTerms] = {};
  for (int i = 0; i < n; ++i) {
    double t[kTerms];
    for (int c = 0; c < 3; ++c) {
      double u = (samples[i][c] - o[c]) / s[c];
      t[c] = u * u;
      t[3 + c] = u;
    }
    for (int r = 0; r < kTerms; ++r) {
      rhs[r] += t[r];
      for (int k = 0; k < kTerms; ++k) m[r][k] += t[r] * t[k];
    }
  }
  double x[kTerms];
  if (!solve(m, rhs, x)) return false;
  double centre[3], g = 1;
  for (int c = 0; c < 3; ++c) {
    if (!(x[c] > 0)) return false;
    centre[c] = -x[3 + c] / (2 * x[c]);
    g += x[c] * centre[c] * centre[c];
  }
  RskCal out;
  for (int c = 0; c < 3; ++c) {
    double radius = sqrt(g / x[c]);
    // Within a quarter of the trial's radius in centre and radius alike.
    if (fabs(centre[c]) > 0.25 || fabs(radius - 1) > 0.25) return false;
    double offset = o[c] + centre[c] * s[c], scale = radius * s[c];
    if (offset < -32768 || offset > 32767 || scale < 1 || scale > 65535) return false;
    out.axis[c].offset = static_cast<int16_t>(lround(offset));
    out.axis[c].scale = static_cast<uint16_t>(lround(scale));
  }
  *trial = out;
  return true;
}
