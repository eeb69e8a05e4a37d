// Byte builders of the audio reader tests: MPEG audio frames with Xing and
// VBRI headers, ID3v2 and ID3v1 tags, ADTS frames, FLAC metadata and frames
// with their CRC-8, AMR frames and WAV headers.
#ifndef SREADERS_TESTS_AUDIO_BUILD_H
#define SREADERS_TESTS_AUDIO_BUILD_H

#include <stdint.h>

#include <string>
#include <vector>

#include "byte_build.h"

void put_be(bytes &b, uint64_t v, int n);
void put_le(bytes &b, uint64_t v, int n);
void put_str(bytes &b, const std::string &s);

// MPEG-1 layer III 44100 Hz stereo frames: 128 kbit/s is 417 bytes (418
// padded). The body is filler that holds no sync.
constexpr uint32_t kMp3Hdr128 = 0xFFFB9064u;
constexpr uint32_t kMp3Hdr160 = 0xFFFBA064u;  // 522 bytes
bytes mp3_frame(uint32_t header, int size, uint8_t fill = 0x11);
bytes mp3_frames(uint32_t header, int size, int count);
// A 128 kbit/s frame carrying an Xing or Info header with the given flags.
bytes mp3_xing(const char *word, uint32_t flags, uint32_t frames, uint32_t bytes_total,
               const uint8_t *toc);

// ID3v2 tag of a version (2, 3 or 4) around the frames, with padding.
bytes id3v2(int version, const bytes &frames, int padding = 0, uint8_t flags = 0);
// One frame: 3- or 4-character id, the body as given.
bytes id3_frame(int version, const char *id, const bytes &body);
// ID3v1 (track 0) or ID3v1.1 tag.
bytes id3v1(const std::string &title, const std::string &year, int track, int genre);

// An ADTS frame of the given total length (MPEG-4, LC, no CRC).
bytes adts_frame(int length, int sf_index = 4, int channels = 2, int fullness = 0x7FF);

// FLAC: "fLaC" and a STREAMINFO block (not last unless asked).
bytes flac_streaminfo(int block, int max_frame, int rate, int channels, int bits, uint64_t total,
                      bool last = false, int max_block = -1);
bytes flac_block(int type, const bytes &body, bool last = false);
// A fixed-block frame with coded number n (block size as a 16-bit field,
// 44100 Hz, stereo, 16 bits) and a constant subframe, length bytes in all.
bytes flac_frame(uint64_t n, int block, int length);
uint8_t flac_crc8(const uint8_t *p, size_t n);

// WAV: the canonical 44-byte header.
bytes wav_header(uint32_t riff_size, int format, int channels, int rate, int byte_rate, int bits);

#endif
