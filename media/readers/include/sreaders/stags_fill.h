/* What the tag fillers of every reader share: picture sniffing, first-value
 * text setting, release. */
#ifndef SREADERS_STAGS_FILL_H
#define SREADERS_STAGS_FILL_H

#include <stddef.h>
#include <stdint.h>

#include "sthmb/stags.h"

STHMB_BEGIN_DECLS

/* Four-byte rule of the ID3 and FLAC pictures: 500-503, or 699. */
int stags_sniff_short(const uint8_t *data, size_t len);
/* Signature rule of the MP4 cover pictures (32 bytes at least): 500, 501,
 * 503, or 699 (GIF included). */
int stags_sniff_strict(const uint8_t *data, size_t len);
/* Copies len bytes into a text of its own unless the text is already set.
 * 0 stored, 1 already set, -1 no memory (the text stays empty). */
int stags_set_text(stags_text *t, int32_t code, const uint8_t *bytes, size_t len);
/* Frees the four texts; pictures are the reader's own business. */
void stags_free_texts(stags *tags);

STHMB_END_DECLS

#endif
