// Helpers shared by the WBXML decoder and encoders.
#pragma once

#include "tnc_error.h"
#include "tnc_list.h"

// Returns the code of a failing step from the enclosing function.
#define TNC_TRY(expr)                         \
  do {                                        \
    TncErrorCode tncTryCode_ = (expr);        \
    if (tncTryCode_ != 0) return tncTryCode_; \
  } while (0)

namespace wbxml {

// Calls `each` for every element of a list (none for NULL), stopping at the
// first failure.
template <typename F>
TncErrorCode forEachElement(const TncList *list, F each) {
  if (list == nullptr) return 0;
  for (const TncListNode *node = list->head; node != nullptr; node = node->next) {
    TNC_TRY(each(node->element));
  }
  return 0;
}

}  // namespace wbxml
