// vCard, vCalendar and vNote items as a PC or a server sends them: the first
// byte picks the kind and the template, the rest is the item text. What was
// decoded is encoded again and every record is released.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "smlds_vitem_api.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

template <class Record>
Record *recordFor(const uint8_t *data, size_t size) {
  Record *r = static_cast<Record *>(tncMemAlloc(sizeof(Record)));
  r->pItemText = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(size) + 1));
  memcpy(r->pItemText, data, size);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  if (size < 1 || size > (1u << 20)) return 0;
  uint32_t kind = data[0] % 3;
  uint32_t templet = (data[0] / 3) % 4;  // 3 stands for every number above 2
  char *text = nullptr;
  if (kind == 0) {
    tVCardData *card = recordFor<tVCardData>(data + 1, size - 1);
    smldsVitemApiDecodevCard(templet, card);
    smldsVitemApiEncodevCard(templet, &text, card);
    tncMemFree(text);
    text = nullptr;
    smldsVitemApiEncodevCardAccount(templet, &text, card);
    smldsVitemApiFreeVCardData(card);
  } else if (kind == 1) {
    tVCalData *cal = recordFor<tVCalData>(data + 1, size - 1);
    smldsVitemApiDecodevCal(templet, cal);
    smldsVitemApiEncodevCal(templet, &text, cal);
    smldsVitemApiFreeVCalData(cal);
  } else {
    tVNoteData *note = recordFor<tVNoteData>(data + 1, size - 1);
    smldsVitemApiDecodevNote(templet, note);
    smlEncodevNote(templet, &text, note);
    smldsVitemApiFreeVNoteData(note);
  }
  tncMemFree(text);
  return 0;
}
