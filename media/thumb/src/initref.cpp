// Ready counts of the still-image decoder families: every init adds a user,
// every deinit removes one, so one caller's deinit leaves another's create
// working.
#include "sthmb/sthmb_still.h"

extern "C" {

void sthmb_initref_up(sthmb_initref *ref) {
  if (ref != nullptr) __atomic_add_fetch(&ref->count, 1, __ATOMIC_ACQ_REL);
}

void sthmb_initref_down(sthmb_initref *ref) {
  if (ref == nullptr) return;
  int32_t seen = __atomic_load_n(&ref->count, __ATOMIC_ACQUIRE);
  while (seen > 0 && !__atomic_compare_exchange_n(&ref->count, &seen, seen - 1, false,
                                                  __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
  }
}

int sthmb_initref_held(const sthmb_initref *ref) {
  return ref != nullptr && __atomic_load_n(&ref->count, __ATOMIC_ACQUIRE) > 0;
}
}
