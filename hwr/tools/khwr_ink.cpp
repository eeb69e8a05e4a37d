// Reads an ink file and prints what the engine recognises in it, through the
// public interface only. Not part of the phone image: a tool for tests and
// for trying the engine by hand.
//
// Ink file: lines "x y", "-1 0" at each pen-up, and one header line
//   mode <result type> <candidates> <lang>:<type bits> [<lang>:<type bits>...]
// (result type 0: one character, 1: a sentence). "#" starts a comment.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "khwr.h"

namespace {

// Loads the whole ink file into one InkFile before the engine is created, so a malformed file ends
// the run with status 2 and no engine to close. main then sets the attributes, replays the points
// in file order, recognises once and walks the result buffer with a layout chosen by the result
// type.
struct InkFile {
  int type = -1;
  int cands = 0;
  std::vector<KHWR_MODE> modes;
  std::vector<std::pair<int, int>> points;
};

// Expects line to start at "mode", hence the skip of 4. After each number, an end still equal to p
// means no digits were read. "mode 1 5 2:0x30" gives type 1, cands 5 and one pair, 2 and 48; at
// least one pair is required.
bool ParseHeader(const char *line, InkFile *ink) {
  char *end = nullptr;
  const char *p = line + 4;
  ink->type = static_cast<int>(strtol(p, &end, 10));
  if (end == p) return false;
  p = end;
  ink->cands = static_cast<int>(strtol(p, &end, 10));
  if (end == p) return false;
  p = end;
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0' || *p == '\n' || *p == '#') break;
    KHWR_MODE m;
    // Base 0 lets both halves of a pair be decimal or 0x hex; the colon must follow the language
    // directly.
    m.lang = static_cast<int32_t>(strtol(p, &end, 0));
    if (end == p || *end != ':') return false;
    p = end + 1;
    m.type = static_cast<uint32_t>(strtoul(p, &end, 0));
    if (end == p) return false;
    p = end;
    ink->modes.push_back(m);
  }
  return !ink->modes.empty();
}

bool Read(FILE *f, InkFile *ink, std::string *error) {
  char line[256];
  for (int n = 1; fgets(line, sizeof line, f) != nullptr; n++) {
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '#' || *p == '\n' || *p == '\0') continue;
    if (strncmp(p, "mode", 4) == 0) {
      if (!ParseHeader(p, ink)) {
        *error = "line " + std::to_string(n) + ": bad mode line";
        return false;
      }
      continue;
    }
    int x, y;
    // Text after the second number is ignored, so a point line may end in a comment.
    if (sscanf(p, "%d %d", &x, &y) != 2) {
      *error = "line " + std::to_string(n) + ": expected \"x y\"";
      return false;
    }
    ink->points.emplace_back(x, y);
  }
  // type starts at -1, so a negative value here means no header has set it.
  if (ink->type < 0) {
    *error = "no mode line";
    return false;
  }
  return true;
}

void PrintCode(uint16_t c) {
  // Control codes and 0x7F are printed by number only, which keeps the output readable.
  if (c >= 0x20 && c < 0x7F) {
    printf(" U+%04X '%c'", c, c);
  } else {
    printf(" U+%04X", c);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <ink file>\n", argv[0]);
    return 2;
  }
  FILE *f = strcmp(argv[1], "-") == 0 ? stdin : fopen(argv[1], "r");
  if (f == nullptr) {
    fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 2;
  }
  InkFile ink;
  std::string error;
  const bool ok = Read(f, &ink, &error);
  if (f != stdin) fclose(f);
  if (!ok) {
    fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 2;
  }
  char *revision = nullptr;
  KHWRGetRevision(&revision);
  printf("engine %s\n", revision);
  if (KHWRCreate() != 0) return 1;
  int type = ink.type, cands = ink.cands;
  int rc = KHWRSetAttribute(&type, ink.modes.data(), static_cast<int>(ink.modes.size()), &cands);
  if (rc != 0) {
    printf("attributes refused: %d\n", rc);
    KHWRClose();
    return 1;
  }
  for (auto [x, y] : ink.points) {
    // A refused point or pen-up is reported, but the replay goes on with the next one.
    rc = x == -1 && y == 0 ? KHWREndStroke() : KHWRAddPoint(x, y);
    if (rc != 0) printf("point %d %d refused: %d\n", x, y, rc);
  }
  uint16_t *result = nullptr;
  rc = KHWRecognize(&result);
  printf("result 0x%x\ncandidates %d\n", static_cast<unsigned>(rc), cands);
  const uint16_t *s = result;
  // result starts as null, so if recognition leaves it so, no candidate is printed.
  for (int i = 0; i < cands && s != nullptr; i++) {
    printf("%d:", i);
    // Single characters lie two units apart, the code in the first. Sentences are zero-terminated
    // strings back to back: 0x41 0x42 0 0x43 0 prints A and B as candidate 0, then C as candidate
    // 1.
    if (type == 0) {
      PrintCode(s[0]);
      s += 2;
    } else {
      for (; *s != 0; s++) PrintCode(*s);
      s++;
    }
    printf("\n");
  }
  KHWRClose();
  return 0;
}
