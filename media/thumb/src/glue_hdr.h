// The codec headers the container glue writes in front of a frame for the
// decoders that take no configuration bytes: the size header of DivX 3 and
// WMV7 (and its WMV8 form with the sequence header), and the VC-1 sequence
// layer with its frame record.
#ifndef STHMB_SRC_GLUE_HDR_H
#define STHMB_SRC_GLUE_HDR_H

#include <stdint.h>

#include "sthmb/sthmb_codec.h"

// sthmb_vc1_slm (36 bytes), the frame length (32-bit little-endian) and a
// zero time field.
#define STHMB_VC1_AU_HDR_LEN 44

extern "C" {
// Width and height (16-bit big-endian), for WMV8 the 4 sequence-header bytes
// when seq is given, then the frame length (32-bit big-endian). Returns the
// header length (STHMBCD_SZHDR_LEN or STHMBCD_SZHDR_WMV8_LEN).
int sthmb_szhdr_put(uint8_t *out, int width, int height, const uint8_t *seq, uint32_t frame_len);
// The VC-1 sequence layer from STRUCT_C (the first 4 of length format bytes)
// and the frame record's length and time. STHMB_VC1_AU_HDR_LEN, or -1 with
// fewer than 4 format bytes.
int sthmb_vc1_au_hdr(uint8_t *out, const uint8_t *format, int length, int width, int height,
                     uint32_t frame_len);
}

#endif
