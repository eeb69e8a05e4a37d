// Adapter results to status words, one table per kind of operation.
#include "smlds_mobex_internal.h"

//                                           0  1  2  3  4  5  6   7
const tMobexResultTable g_mobexContactCreate = {0, 0, 7, 6, 0, 0, 7, 15};
// A full or absent group store is a failure (7), not a success: the PC would
// take the group as stored.
const tMobexResultTable g_mobexGroupCreate = {0, 0, 7, 6, 0, 0, 7, 7};
const tMobexResultTable g_mobexReplace = {0, 0, 7, 0, 0, 4, 7, -1};
const tMobexResultTable g_mobexContactDelete = {0, 0, 3, 0, 0, 4, -1, -1};
const tMobexResultTable g_mobexCalendarDelete = {0, 0, 1, 0, 0, 4, -1, -1};
const tMobexResultTable g_mobexDeleteAll = {0, 0, 1, -1, -1, -1, -1, -1};
const tMobexResultTable g_mobexRead = {0, 3, 3, 3, 3, 4, 3, 3};

tMobexStatus smldsMObexStatusOf(const tMobexResultTable &table, tPimResult result) {
  if (result == SMLDS_PIM_OK) return MOBEX_OK;
  // A bridge failure (250..255) or a result the table leaves open is a
  // failure of the operation, never a success.
  if (result < 0 || result > 7 || table[result] < 0) return static_cast<tMobexStatus>(table[2]);
  return static_cast<tMobexStatus>(table[result]);
}
