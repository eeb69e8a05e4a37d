// Quoted-printable (RFC 2045) for vCard and vCalendar values.
#ifndef TNC_QP_H
#define TNC_QP_H

#include <stdint.h>

#include "tnc_error.h"

// 0 with a new NUL-terminated block and its decoded byte count; 0x1002 for NULL text.
TncErrorCode tncQpDecode(const char *text, uint8_t **out, uint32_t *outLength);
// 0 with a new NUL-terminated text; 0x1001 for NULL input or length 0.
TncErrorCode tncQpEncode(const uint8_t *bytes, uint32_t length, char **out);

#endif
