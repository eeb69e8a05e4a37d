// Entry points of the vObject codec: vCard 2.1, vCalendar 1.0 and vNote item
// texts into the phone item records and back. The decoders read the record's
// pItemText; the encoders write a new zero-terminated block into *text, which
// the caller releases with tncMemFree. A template number above 2 is taken as 0.
#pragma once

#include <stdint.h>

#include "smlds_vitem_data.h"
#include "tnc_error.h"

TncErrorCode smldsVitemApiDecodevCal(uint32_t templet, tVCalData *record);
TncErrorCode smldsVitemApiDecodevCard(uint32_t templet, tVCardData *record);
TncErrorCode smldsVitemApiDecodevNote(uint32_t templet, tVNoteData *record);

TncErrorCode smldsVitemApiEncodevCard(uint32_t templet, char **text, tVCardData *record);
TncErrorCode smldsVitemApiEncodevCardAccount(uint32_t templet, char **text, tVCardData *record);
TncErrorCode smldsVitemApiEncodevCal(uint32_t templet, char **text, tVCalData *record);
TncErrorCode smlEncodevNote(uint32_t templet, char **text, tVNoteData *record);
