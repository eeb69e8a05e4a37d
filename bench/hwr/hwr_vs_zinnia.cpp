// One handwritten character beside zinnia in the same process: the engine in
// its letters-and-digits mode (the 62 codes 0-9, A-Z, a-z, five candidates)
// and zinnia with a 62-class model trained on the engine's own training ink
// (compare_zinnia.py makes it), both on the same held-out inks. Only the
// recognition call is timed on each side (the points are handed over
// before), in thread CPU time, in rounds that alternate which side goes
// first; the medians of the rounds are printed with the ratio ours/zinnia
// (below 1: ours is faster). Top-1 of each side is printed for reference.
//
//   hwr_vs_zinnia <zinnia model> <ink file> [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ink_file.h"
#include "khwr.h"

#ifdef HWR_BENCH_HAVE_ZINNIA
#include <zinnia.h>
#endif

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

bool Alnum(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// One pass of the engine over the inks: seconds spent recognising, and
// how many came first.
double OursPass(const std::vector<InkChar> &inks, int *right) {
  double spent = 0;
  *right = 0;
  for (const InkChar &c : inks) {
    int type = 0, cands = 5;
    KHWR_MODE attrs[2] = {{0, 0xC}, {130, 0}};
    KHWRSetAttribute(&type, attrs, 2, &cands);
    for (const auto &s : c.strokes) {
      for (auto [x, y] : s) KHWRAddPoint(x, y);
      KHWREndStroke();
    }
    uint16_t *result = nullptr;
    const double t0 = ThreadSeconds();
    const int rc = KHWRecognize(&result);
    spent += ThreadSeconds() - t0;
    if (rc == 0 && result != nullptr && result[0] == c.code) ++*right;
    KHWRInkClear();
  }
  return spent;
}

#ifdef HWR_BENCH_HAVE_ZINNIA
double ZinniaPass(zinnia_recognizer_t *rec, const std::vector<InkChar> &inks, int *right) {
  double spent = 0;
  *right = 0;
  zinnia_character_t *ch = zinnia_character_new();
  for (const InkChar &c : inks) {
    zinnia_character_clear(ch);
    zinnia_character_set_width(ch, 256);
    zinnia_character_set_height(ch, 256);
    for (size_t k = 0; k < c.strokes.size(); k++) {
      for (auto [x, y] : c.strokes[k]) zinnia_character_add(ch, k, x, y);
    }
    const double t0 = ThreadSeconds();
    zinnia_result_t *r = zinnia_recognizer_classify(rec, ch, 5);
    spent += ThreadSeconds() - t0;
    if (r != nullptr) {
      const char *v = zinnia_result_size(r) > 0 ? zinnia_result_value(r, 0) : nullptr;
      if (v != nullptr && v[0] == c.code && v[1] == 0) ++*right;
      zinnia_result_destroy(r);
    }
  }
  zinnia_character_destroy(ch);
  return spent;
}
#endif

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: hwr_vs_zinnia <zinnia model> <ink file> [rounds]\n");
    return 2;
  }
  const int rounds = argc > 3 ? atoi(argv[3]) : 15;
  std::vector<InkChar> all, inks;
  if (!LoadInkFile(argv[2], &all)) {
    fprintf(stderr, "hwr_vs_zinnia: cannot read %s\n", argv[2]);
    return 1;
  }
  for (InkChar &c : all) {
    if ((c.mode == "letters" || c.mode == "digits") && Alnum(c.code)) inks.push_back(std::move(c));
  }
  if (inks.empty()) {
    fprintf(stderr, "hwr_vs_zinnia: no letters or digits in %s\n", argv[2]);
    return 1;
  }
#ifndef HWR_BENCH_HAVE_ZINNIA
  (void)rounds;
  printf("skipped: built without libzinnia-dev\n");
  return 0;
#else
  zinnia_recognizer_t *rec = zinnia_recognizer_new();
  if (!zinnia_recognizer_open(rec, argv[1])) {
    fprintf(stderr, "hwr_vs_zinnia: cannot open the model %s\n", argv[1]);
    return 1;
  }
  // The writing area and size rate of the accuracy tool.
  KHWRCreate();
  KHWRSetWritingArea(0, 0, 240, 240, 30);

  std::vector<double> ours, theirs;
  int ours_right = 0, their_right = 0;
  for (int r = 0; r < rounds; r++) {
    double o = 0, z = 0;
    if (r % 2 == 0) {
      o = OursPass(inks, &ours_right);
      z = ZinniaPass(rec, inks, &their_right);
    } else {
      z = ZinniaPass(rec, inks, &their_right);
      o = OursPass(inks, &ours_right);
    }
    ours.push_back(o * 1e6 / static_cast<double>(inks.size()));
    theirs.push_back(z * 1e6 / static_cast<double>(inks.size()));
  }
  KHWRClose();
  zinnia_recognizer_destroy(rec);

  const double n = static_cast<double>(inks.size());
  const double o = Median(ours), z = Median(theirs);
  printf("%s: %zu inks of 0-9, A-Z, a-z; thread CPU us per character, median of %d rounds\n", argv[2],
         inks.size(), rounds);
  printf("  ours   %8.2f us   top-1 %5.1f %%\n", o, 100.0 * ours_right / n);
  printf("  zinnia %8.2f us   top-1 %5.1f %%\n", z, 100.0 * their_right / n);
  printf("  ratio ours/zinnia %.2f\n", z > 0 ? o / z : 0.0);
  return 0;
#endif
}
