// File-type detection: the probes' edge cases, and a corpus made by ffmpeg and
// the image tools, where detection must agree with ffprobe and file(1).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "qorvcmn/scmn_mt.h"
#include "thumb_test.h"

using thumb_test::bytes_of;
using thumb_test::detect;

namespace {

// Grows the bytes with zeros to at least n and never shortens them. The default of 64 lifts a
// short magic well over the 16 bytes detection needs, so a row fails for its content and not for
// its length.
std::vector<uint8_t> pad(std::vector<uint8_t> v, size_t n = 64) {
  v.resize(std::max(v.size(), n), 0);
  return v;
}

// A ten-byte ID3v2 header followed by `size` zero bytes. The size is stored in four groups of
// seven bits with the top bit of each byte clear: 300 becomes 0, 0, 2, 44, since 2 * 128 + 44 =
// 300.
std::vector<uint8_t> id3(uint32_t size) {
  std::vector<uint8_t> v = bytes_of("ID3");
  v.insert(v.end(), {3, 0, 0, static_cast<uint8_t>((size >> 21) & 0x7F),
                     static_cast<uint8_t>((size >> 14) & 0x7F),
                     static_cast<uint8_t>((size >> 7) & 0x7F), static_cast<uint8_t>(size & 0x7F)});
  v.resize(v.size() + size, 0);
  return v;
}

// ADTS frames of the given length each, `count` of them.
std::vector<uint8_t> adts(int count, int len = 20) {
  // Each frame is zero apart from its sync bytes and its length, so `len` must be at least 6 for
  // the header writes to stay inside the frame.
  std::vector<uint8_t> v;
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> f(static_cast<size_t>(len), 0);
    f[0] = 0xFF;
    f[1] = 0xF1;
    // The 13-bit frame length is spread over three bytes: for 20 they are 0, 2 and 0x80, as 2 * 8
    // + 4 = 20 and the low three bits go to the top of byte 5. A prober steps by this value to
    // find the next sync.
    f[3] = static_cast<uint8_t>((len >> 11) & 3);
    f[4] = static_cast<uint8_t>(len >> 3);
    f[5] = static_cast<uint8_t>((len & 7) << 5);
    v.insert(v.end(), f.begin(), f.end());
  }
  return pad(v, 16);
}

// MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz (417 bytes each).
std::vector<uint8_t> mp3_frames(int count, uint8_t layer_bits = 1) {
  std::vector<uint8_t> v;
  int size = layer_bits == 3 ? 12 * 128000 / 44100 * 4 : 144 * 128000 / 44100;
  // The index belongs to the layer, so another value of layer_bits needs its own entry here.
  uint8_t index = layer_bits == 3 ? 4 : 9;  // 128 kbit/s in the layer's table
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> f(static_cast<size_t>(size), 0);
    f[0] = 0xFF;
    // Sync bits, MPEG-1, the layer and the no-CRC bit: 0xFB for Layer III (layer_bits 1) and 0xFF
    // for Layer I (layer_bits 3).
    f[1] = static_cast<uint8_t>(0xE0 | (3 << 3) | (layer_bits << 1) | 1);
    // The zero low nibble selects 44.1 kHz without padding, which is what the truncated size above
    // assumes.
    f[2] = static_cast<uint8_t>(index << 4);
    v.insert(v.end(), f.begin(), f.end());
  }
  return v;
}

// Takes the first part by value, so a temporary can be extended and calls can be nested inside
// pad.
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct HeadCase {
  const char *what;
  std::vector<uint8_t> bytes;
  int type;
};

TEST(Detect, ProbeEdgeCases) {
  const std::vector<uint8_t> ebml = {0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x82, 0x88};
  std::vector<uint8_t> bmp = pad(bytes_of("BM"));
  // Byte 26 starts the little-endian plane count; byte 27 stays zero from the padding.
  bmp[26] = 1;
  std::vector<uint8_t> bmp2 = bmp;
  bmp2[26] = 2;
  // Near misses sit beside the hits and differ in one field, so a loosened check shows up as a
  // wrong type. The two Ogg rows differ after a zero byte, so bytes_of has to keep the bytes
  // behind it. One ADTS frame is enough when the data ends with it, but junk after it refuses the
  // file; one MP3 frame followed by zeros is not enough.
  const HeadCase cases[] = {
      {"GIF87a", pad(bytes_of("GIF87a")), MT_IMG_GIF},
      {"GIF89a", pad(bytes_of("GIF89a")), MT_IMG_GIF},
      {"GIF8xb", pad(bytes_of("GIF8xb")), MT_FILE_UNKNOWN},
      {"JPEG EXIF", pad({0xFF, 0xD8, 0xFF, 0xE1}), MT_IMG_JPEG},
      {"JPEG SOF1", pad({0xFF, 0xD8, 0xFF, 0xC1}), MT_FILE_UNKNOWN},
      {"AMR", pad(bytes_of("#!AMR\n")), MT_FILE_AMR},
      {"AMR-WB", pad(bytes_of("#!AMR-WB\n")), MT_FILE_UNKNOWN},
      {"Matroska", pad(cat(ebml, bytes_of("\x42\x82\x88matroska"))), MT_FILE_MKV},
      {"WebM", pad(cat(ebml, bytes_of("\x42\x82\x84webm"))), MT_FILE_UNKNOWN},
      {"BMP one plane", bmp, MT_IMG_BMP},
      {"BMP two planes", bmp2, MT_FILE_UNKNOWN},
      {"ASF",
       pad({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62,
            0xCE, 0x6C}),
       MT_FILE_ASF},
      {"AVI", pad(bytes_of("RIFF\x10\0\0\0AVI LIST")), MT_FILE_AVI},
      {"WAV", pad(bytes_of("RIFF\x10\0\0\0WAVEfmt ")), MT_FILE_WAV},
      {"RIFF WAVE without fmt", pad(bytes_of("RIFF\x10\0\0\0WAVEdata")), MT_FILE_UNKNOWN},
      {"MP4 moov", pad(bytes_of("\0\0\0\x10moov")), MT_FILE_MP4},
      {"FLV", pad(bytes_of("FLV\x01\x05")), MT_FILE_FLV},
      {"FLV version 2", pad(bytes_of("FLV\x02\x05")), MT_FILE_UNKNOWN},
      {"Ogg", pad(bytes_of("OggS\0\x02")), MT_FILE_OGG},
      {"Ogg with a granule", pad(bytes_of("OggS\0\x02\x01")), MT_FILE_UNKNOWN},
      {"FLAC", pad(bytes_of("fLaC")), MT_AUD_FLAC},
      {"FLAC behind ID3", pad(cat(id3(100), bytes_of("fLaC"))), MT_AUD_FLAC},
      {"ADIF", pad(bytes_of("ADIF")), MT_FILE_AAC},
      {"ADTS, one frame", adts(1), MT_FILE_AAC},
      {"ADTS, two frames", adts(2), MT_FILE_AAC},
      {"ADTS behind ID3", cat(id3(300), adts(5)), MT_FILE_AAC},
      {"ADTS then junk", cat(adts(1), std::vector<uint8_t>(64, 0x11)), MT_FILE_UNKNOWN},
      {"MP3 two frames", cat(mp3_frames(2), std::vector<uint8_t>(4, 0)), MT_AUD_MP3},
      {"MP1 two frames", cat(mp3_frames(2, 3), std::vector<uint8_t>(4, 0)), MT_AUD_MP1},
      {"MP3 behind an ID3 tag over 4096 bytes", cat(id3(6000), mp3_frames(3)), MT_AUD_MP3},
      {"MP3 one frame", pad(mp3_frames(1), 500), MT_FILE_UNKNOWN},
      {"text", bytes_of("just some words of text, nothing else"), MT_FILE_UNKNOWN},
  };
  for (const HeadCase &c : cases) EXPECT_EQ(detect(c.bytes), c.type) << c.what;
}

// Six bytes with a valid GIF magic still give a parse error, because the length is judged first.
// Sixteen zero bytes are long enough to be probed and come back as unknown, which is a result and
// not an error.
TEST(Detect, FewerThanSixteenBytesFail) {
  EXPECT_EQ(detect(bytes_of("GIF89a")), STHMB_ERR_PARSE);
  EXPECT_EQ(detect(std::vector<uint8_t>(16, 0)), MT_FILE_UNKNOWN);
}

// What the oracles say of a file, mapped to the type the library must detect.
struct OracleRule {
  const char *file_text;  // regular expression over file(1)'s text
  const char *ffprobe;    // regular expression over ffprobe's format name
  int type;
};

// The first row whose two patterns both match wins. Matroska and WebM share ffprobe's name, and so
// do MP2 and MP3, so the text of file(1) has to separate them. The comma in "layer II," keeps that
// row from matching "layer III".
const OracleRule kRules[] = {
    {"^Microsoft ASF", "^asf$", MT_FILE_ASF},
    {"AVI", "^avi$", MT_FILE_AVI},
    {"^ISO Media", "mp4", MT_FILE_MP4},
    {"^Macromedia Flash Video", "^flv$", MT_FILE_FLV},
    {"^Matroska data", "^matroska", MT_FILE_MKV},
    {"^WebM", "^matroska,webm$", MT_FILE_UNKNOWN},  // the probe needs "matroska"
    {"^FLAC audio", "^flac$", MT_AUD_FLAC},
    {"^PNG image", "png", MT_IMG_PNG},
    {"^GIF image", "^gif$", MT_IMG_GIF},
    {"^JPEG image", "^jpeg_pipe$", MT_IMG_JPEG},
    {"^PC bitmap", "^bmp_pipe$", MT_IMG_BMP},
    {"^Ogg data", "^ogg$", MT_FILE_OGG},
    {"WAVE audio", "^wav$", MT_FILE_WAV},
    {"^Adaptive Multi-Rate", "^amr$", MT_FILE_AMR},
    {"MPEG ADTS, AAC", "^aac$", MT_FILE_AAC},
    {"layer III", "^mp3$", MT_AUD_MP3},
    {"layer II,", "^mp3$", MT_AUD_MP2},
    {"^TIFF image", "^tiff_pipe$", MT_FILE_UNKNOWN},
    {"^(data|ASCII text)$", "^-$", MT_FILE_UNKNOWN},
};

// Files where the library knowingly parts from the oracles.
int exception_for(const std::string &name, int mapped) {
  // The name decides before the mapped value is looked at, so a file listed here needs no row in
  // kRules.
  if (name == "wb.awb") return MT_FILE_UNKNOWN;     // wide-band magic is not recognised
  if (name == "short.bin") return STHMB_ERR_PARSE;  // fewer than 16 bytes
  return mapped;
}

// Searches rather than matches whole strings, so a pattern is tied to the start or end only where
// it carries an anchor.
int map_oracles(const std::string &file_text, const std::string &ffprobe) {
  for (const OracleRule &r : kRules) {
    if (std::regex_search(file_text, std::regex(r.file_text)) &&
        std::regex_search(ffprobe, std::regex(r.ffprobe))) {
      return r.type;
    }
  }
  // Stands for "no rule"; the corpus test turns it into a failure naming both texts, so a new kind
  // of file cannot slip by unmapped.
  return -1000;
}

struct CorpusEntry {
  std::string name, ffprobe, file_text;
};

// One entry a line: name, ffprobe's format and the text of file(1), separated by tabs. The last
// field runs to the end of the line and may hold tabs itself. An unreadable list gives an empty
// vector, and a blank line gives an entry no rule matches.
std::vector<CorpusEntry> corpus() {
  std::ifstream in(thumb_test::fixture("detect.txt"));
  std::vector<CorpusEntry> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    CorpusEntry e;
    std::getline(fields, e.name, '\t');
    std::getline(fields, e.ffprobe, '\t');
    std::getline(fields, e.file_text);
    out.push_back(e);
  }
  return out;
}

int detect_file(const std::string &name) {
  return detect(thumb_test::read_file(thumb_test::fixture("detect/" + name)));
}

TEST(DetectCorpus, AgreesWithRecordedOracles) {
  std::vector<CorpusEntry> entries = corpus();
  // Without this bound a missing or cut list would leave the loop empty and the test would pass
  // having checked nothing.
  ASSERT_GE(entries.size(), 25u);
  for (const CorpusEntry &e : entries) {
    int want = exception_for(e.name, map_oracles(e.file_text, e.ffprobe));
    ASSERT_NE(want, -1000) << e.name << ": no rule for " << e.file_text << " / " << e.ffprobe;
    EXPECT_EQ(detect_file(e.name), want) << e.name;
  }
}

// Detection and service are separate: a file may have a known container and still hold a codec
// that is refused. The rows tell apart content that is not served, a file too short to probe and a
// path that does not open.
TEST(DetectCorpus, OpenRefusesWhatItCannotServe) {
  struct Case {
    const char *name;
    int err;
  } cases[] = {{"theora.ogv", STHMB_ERR_UNSUPPORTED},
               {"vp8.webm", STHMB_ERR_UNSUPPORTED},
               {"picture.tif", STHMB_ERR_UNSUPPORTED},
               {"short.bin", STHMB_ERR_PARSE},
               {"missing.file", STHMB_ERR_OPEN}};
  for (const Case &c : cases) {
    sthmb_details d;
    int err = 0;
    sthmb_ctx *ctx =
        sthmb_open(thumb_test::fixture("detect/" + std::string(c.name)).c_str(), &d, &err);
    EXPECT_EQ(ctx, nullptr) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
}

}  // namespace
