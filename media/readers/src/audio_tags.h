// Tag storage helpers of the audio readers.
#ifndef SREADERS_AUDIO_TAGS_H
#define SREADERS_AUDIO_TAGS_H

#include <stdint.h>

#include "sthmb/stags.h"

// A new text of len bytes followed by `zeros` zero bytes, for the caller to
// fill; null when the text is already set or memory is short (it stays empty).
uint8_t *sreader_new_text(stags_text *t, int32_t code, int32_t len, int32_t zeros);
// A Vorbis comment of len bytes starts with the key; letters a-z of the
// comment match the upper-case key.
bool sreader_comment_key(const uint8_t *comment, uint32_t len, const char *key);
// Frees one text and empties it (a text whose bytes could not be read).
void sreader_drop_text(stags_text *t);
// Frees the texts and the stored pictures.
void sreader_free_tags(stags *tags);
// Stores a picture at picture_count; false when sixteen are held.
bool sreader_add_picture(stags *tags, uint8_t *data, int64_t len, int32_t type);

#endif
