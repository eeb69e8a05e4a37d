// Recognisers the adapter reaches until the one-character and sentence
// paths are in place: they recognise nothing.
#include "hwr/adapter.h"

namespace hwr {

int vrkRecognizeOneChar(VRKRC *, VRKINK *, RCRESULT *result) {
  result->count = 0;
  return 0;
}

int vrkRecognizeSentence(VRKRC *, VRKINK *, RCRESULT *, int) {
  return 0;
}

}  // namespace hwr
