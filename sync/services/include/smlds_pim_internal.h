// Shared pieces of the PIM adapter's files.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"

// The low eight bits of a bridge failure, as the operations report it.
inline tPimResult smldsPimLowByte(int32_t rc) {
  return static_cast<tPimResult>(static_cast<uint32_t>(rc) & 0xFFu);
}
// A conversion's result with a bridge failure reported by its low byte.
inline tPimResult smldsPimOrLowByte(int32_t rc) {
  return rc < 0 ? smldsPimLowByte(rc) : rc;
}
// A conversion's result with a bridge failure reported as a failure.
inline tPimResult smldsPimOrFail(int32_t rc) {
  return rc < 0 ? SMLDS_PIM_FAIL : rc;
}

// Item records around a copy of the caller's text; NULL (logged) when there
// is no memory.
tVCardData *smldsPimWrapVCard(const char *text);
tVCalData *smldsPimWrapVCal(const char *text);
tVNoteData *smldsPimWrapVNote(const char *text);
