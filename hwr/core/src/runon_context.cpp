// The word-context automaton of the run-on recogniser and the character
// sets that class letters as lower, upper, digit or ambiguous.
#include "hwr/runon.h"

namespace hwr {

// The calls here and in the post-processing pass the set lengths as plain numbers, so a set that
// grows needs those numbers changed too.
const uint16_t _setL[11] = {'a', 'b', 'd', 'e', 'f', 'h', 'i', 'j', 'm', 'r', 't'};
const uint16_t _setU[14] = {'A', 'B', 'D', 'E', 'F', 'G', 'H', 'J', 'L', 'M', 'N', 'Q', 'R', 'T'};
const uint16_t _setD[4] = {'3', '4', '6', '8'};
const uint16_t _setLU[16] = {'k', 'K', 'c', 'p', 'u', 'v', 'w', 'x',
                             'y', 'C', 'P', 'U', 'V', 'W', 'X', 'Y'};
const uint16_t _setLD[5] = {'g', 'n', 'q', '7', '9'};
const uint16_t _setLUD[12] = {'l', 'o', 'z', 'I', 'O', 'Z', '0', '1', '2', 's', 'S', '5'};

namespace {
constexpr int32_t X = kForbidden;
}  // namespace

// Columns: lower, upper, digit, lower-or-upper, lower-or-digit, other.
const ContextRow _runonContext[kContextRows] = {
    {{0}, 1, {1, 2, 3, 4, 5, 6}},
    {{1}, 1, {1, X, 7, 1, 1, 1}},
    {{2, 11, 13}, 3, {8, 9, 10, 11, 12, 13}},
    {{3}, 1, {14, 15, 3, 16, 3, 3}},
    {{4, 17, 19}, 3, {1, 9, 7, 17, 18, 19}},
    {{5}, 1, {1, 15, 3, 20, 5, 21}},
    {{6}, 1, {1, 9, 3, 17, 22, 23}},
    {{7}, 1, {X, X, 7, X, 7, 7}},
    {{8}, 1, {8, X, X, 8, 8, 8}},
    {{9}, 1, {X, 9, 10, 9, 10, 9}},
    {{10}, 1, {X, X, 10, X, 10, 10}},
    {{12}, 1, {8, X, 10, 8, 12, 12}},
    {{14}, 1, {14, X, X, 14, 14, 14}},
    {{15}, 1, {X, 15, X, 15, X, 15}},
    {{16}, 1, {14, 15, X, 16, 14, 16}},
    {{18}, 1, {1, X, 7, 1, 18, 18}},
    {{20}, 1, {1, 15, 7, 20, 1, 21}},
    {{21}, 1, {1, 15, 3, 20, 24, 21}},
    {{22}, 1, {1, 15, 3, 1, 22, 22}},
    {{23}, 1, {1, 9, 3, 25, 22, 23}},
    {{24}, 1, {1, 15, 3, 1, 24, 21}},
    {{25}, 1, {1, 9, 3, 25, 22, 25}},
};

int RUNON_InSet(const uint16_t *set, uint16_t code, int count) {
  for (int i = 0; i < count; i++) {
    if (set[i] == code) return 1;
  }
  return 0;
}

int RUNON_GetCharType(uint16_t code) {
  if (code == 'q' || code == 'g' || code == 'l' || RUNON_InSet(_setL, code, 11)) return 50;
  if (code == 'I' || RUNON_InSet(_setU, code, 14)) return 51;
  if (RUNON_InSet(_setD, code, 4)) return 52;
  if (RUNON_InSet(_setLU, code, 16)) return 53;
  if (RUNON_InSet(_setLD, code, 5)) return 54;
  return 55;
}

// Returns the next state, or kForbidden if the letter may not follow. From state 0, a leads to 1
// and 3 on to 7, where b is forbidden: a3 passes, a3b does not. A full stop or an empty code
// leaves the state alone.
int32_t RUNON_CheckContext(uint16_t state, uint16_t code, int strokes) {
  if (code == '.' || code == kNoCode) return state;
  int type = RUNON_GetCharType(code);
  // The stroke count settles some ambiguous shapes. In state 1 a 7 of one stroke keeps state 1,
  // but one of two strokes counts as a digit and leads to state 7.
  if ((type == 54 || type == 55) && strokes >= 2) {
    if (code == '5' || code == '0' || code == '7') type = 52;
    if (code == 'Z' || code == 'z') type = 53;
    if (code == 'n') type = 50;
  }
  for (const ContextRow &r : _runonContext) {
    for (int i = 0; i < r.nStates; i++) {
      // The types 50 to 55 index the six columns directly.
      if (r.states[i] == state) return r.next[type - 50];
    }
  }
  return kForbidden;
}

}  // namespace hwr
