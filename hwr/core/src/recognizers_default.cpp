// The sentence recogniser the adapter reaches until the line and word paths
// are in place: it recognises nothing.
#include "hwr/adapter.h"

namespace hwr {

int vrkRecognizeSentence(VRKRC *, VRKINK *, RCRESULT *, int) {
  return 0;
}

}  // namespace hwr
