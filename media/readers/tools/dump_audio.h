// The audio readers' view of a file for sreader_dump.
#ifndef SREADERS_TOOLS_DUMP_AUDIO_H
#define SREADERS_TOOLS_DUMP_AUDIO_H

#include <stdint.h>

#include <vector>

// The reader word for a file's first bytes (mp3, aac, flac, amr, wav), or
// null when none of the audio readers takes it.
const char *audio_reader_for(const std::vector<uint8_t> &bytes, int detected_type);
// Prints the JSON of one reader over the bytes; the process exit code.
int dump_audio(std::vector<uint8_t> &bytes, const char *reader);

#endif
