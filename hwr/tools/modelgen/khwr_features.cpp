// Features of inks in the engine's own feature space, for the model-set
// generator. Reads "<id> <strokes>" and then one line of "x y ..." per
// stroke; writes "<id> <engine strokes>" and one line of "<mask> x0 y0 ..
// x11 y11" per stroke, or "<id> 0" when the engine refuses the ink.
#include <stdio.h>

#include <iostream>
#include <sstream>
#include <string>

#include "hwr/features.h"
#include "hwr/preprocess.h"

using namespace hwr;

int main() {
  static VRKINK ink;
  static INKC inkc;
  static ENGDATA eng;
  STROKEFET fet[kMaxFetStrokes];
  VRKRC ctx{};
  ctx.recMode = 0x2C8;
  std::string head;
  while (std::getline(std::cin, head)) {
    std::istringstream hs(head);
    std::string id;
    int strokes = 0;
    if (!(hs >> id >> strokes) || strokes < 1 || strokes >= kMaxInkStrokes) return 1;
    ink = VRKINK{};
    int n = 0;
    bool fits = true;
    for (int k = 0; k < strokes; k++) {
      std::string line;
      if (!std::getline(std::cin, line)) return 1;
      std::istringstream ls(line);
      ink.strokeStart[k] = static_cast<int16_t>(n);
      int x = 0, y = 0;
      while (ls >> x >> y) {
        if (n >= kMaxInkPoints) {
          fits = false;
          break;
        }
        ink.points[n++] = KPOINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
      }
    }
    ink.nStroke = static_cast<int16_t>(strokes);
    ink.nPoint = static_cast<int16_t>(n);
    ink.strokeStart[strokes] = static_cast<int16_t>(n);
    if (!fits || !Ink2InkC(&inkc, &ink) || !Ink2engData(&ctx, &inkc, &eng) || eng.nStroke < 1 ||
        eng.nStroke > kMaxFetStrokes) {
      printf("%s 0\n", id.c_str());
      continue;
    }
    GetFeature(&eng, fet);
    printf("%s %d\n", id.c_str(), eng.nStroke);
    for (int s = 0; s < eng.nStroke; s++) {
      printf("%u", fet[s].mask);
      for (const KPOINTB &p : fet[s].points) printf(" %u %u", p.x, p.y);
      printf("\n");
    }
  }
  return 0;
}
