// Axis remapping by mounting layout: into the library's orientation and into
// the report's, each a permutation with sign changes.
#include "ecs_drivers.h"

namespace {

// Reorients three-axis values by table lookup: the layout picks a row, and each entry names the
// source axis and sign of one output axis. The float functions go through remap, which negates;
// the two reflecting integer functions go through reflect, which mirrors raw counts about a
// centre. Layouts outside 0 to 7 leave the values unchanged.
struct Axis {
  int from;
  int sign;
};
using Layout = Axis[3];

const Layout kLibrary[8] = {
    {{0, 1}, {1, -1}, {2, -1}},  {{1, 1}, {0, 1}, {2, -1}}, {{0, -1}, {1, 1}, {2, -1}},
    {{1, -1}, {0, -1}, {2, -1}}, {{0, 1}, {1, 1}, {2, 1}},  {{1, -1}, {0, 1}, {2, 1}},
    {{0, -1}, {1, -1}, {2, 1}},  {{1, 1}, {0, -1}, {2, 1}},
};

const Layout kReport[8] = {
    {{1, -1}, {0, 1}, {2, 1}},   {{0, 1}, {1, 1}, {2, 1}},   {{1, 1}, {0, -1}, {2, 1}},
    {{0, -1}, {1, -1}, {2, 1}},  {{1, 1}, {0, 1}, {2, -1}},  {{0, 1}, {1, -1}, {2, -1}},
    {{1, -1}, {0, -1}, {2, -1}}, {{0, -1}, {1, 1}, {2, -1}},
};

void remap(const Layout *table, float dst[3], const float src[3], int layout) {
  if (!dst || !src) return;
  // Copied first, so dst and src may be the same array.
  float in[3] = {src[0], src[1], src[2]};
  for (int c = 0; c < 3; ++c) {
    if (layout < 0 || layout > 7) {
      dst[c] = in[c];
    } else {
      const Axis &a = table[layout][c];
      dst[c] = a.sign < 0 ? -in[a.from] : in[a.from];
    }
  }
}

// The integer forms reflect about a centre where the float forms flip a sign.
void reflect(const Layout &l, int dst[3], const int src[3], const int centre[3]) {
  int in[3] = {src[0], src[1], src[2]};
  for (int c = 0; c < 3; ++c) {
    int v = in[l[c].from];
    // The centre is that of the source axis, not the output axis. With centre 4096, a count of
    // 4608 becomes 3584.
    dst[c] = l[c].sign < 0 ? 2 * centre[l[c].from] - v : v;
  }
}

}  // namespace

extern "C" void ecs_remap_axes(float dst[3], const float src[3], int layout) {
  remap(kLibrary, dst, src, layout);
}

extern "C" void ecs_remap_report_axes(float dst[3], const float src[3], int layout) {
  remap(kReport, dst, src, layout);
}

extern "C" void ecs_swap_xy_even(int v[3], int layout) {
  // The even rows of kReport are those that exchange x and y; this does the exchange without their
  // signs.
  if (!v || layout < 0 || layout > 6 || (layout & 1)) return;
  int t = v[0];
  v[0] = v[1];
  v[1] = t;
}

extern "C" void ecs_reflect_report_axes(int v[3], const int centre[3], int layout) {
  // Row 1 of kReport is the identity, so there is nothing to do.
  if (!v || !centre || layout == 1 || layout < 0 || layout > 7) return;
  reflect(kReport[layout], v, v, centre);
}

extern "C" void ecs_reflect_axes(int dst[3], const int src[3], const int centre[3], int layout) {
  if (!dst || !src || !centre) return;
  // Row 4 of kLibrary is the identity, so a plain copy gives the same result.
  if (layout == 4 || layout < 0 || layout > 7) {
    for (int c = 0; c < 3; ++c) dst[c] = src[c];
    return;
  }
  reflect(kLibrary[layout], dst, src, centre);
}
