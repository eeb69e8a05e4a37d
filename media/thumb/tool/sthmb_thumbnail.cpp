// Command-line front to libsthmb for the tests and the demonstration: prints
// a file's details and writes its thumbnail as PPM (RGB) or PAM (RGBA, grey).
//
//   sthmb_thumbnail FILE WIDTHxHEIGHT FORMAT FLAGS OUT
//     FORMAT  rgb565 | rgb888 | rgba8888 | yuv420
//     FLAGS   placement flags as a number (0 stretch, 0x4 fit, 0x6 crop-fill,
//             with 0x100/0x400/0x800/0x2000 alignment); add 0x80000000 to dither
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sthmb/sthmb.h"

namespace {

// bytes is the size of one pixel in the first plane; for yuv420 that is a single luma sample.
struct Format {
  const char *name;
  int code, bytes;
};
const Format kFormats[] = {{"rgb565", SIMGP_CS_RGB565, 2},
                           {"rgb888", SIMGP_CS_RGB888, 3},
                           {"rgba8888", SIMGP_CS_RGBA8888, 4},
                           {"yuv420", SIMGP_CS_YUV420, 1}};

void print_text(const char *label, const stags_text &t) {
  if (t.data == nullptr || t.len <= 0) return;
  // Only Latin-1 and UTF-8 texts print as they are.
  if (t.code == STAGS_LATIN1 || t.code == STAGS_UTF8) {
    // The length bounds the print, so the text needs no terminating zero.
    std::printf("  %s: %.*s\n", label, t.len, reinterpret_cast<const char *>(t.data));
  } else {
    std::printf("  %s: (%d bytes, code %d)\n", label, t.len, t.code);
  }
}

void print_details(const sthmb_details &d) {
  std::printf("file type %d, duration %.3f s\n", d.file_type,
              static_cast<double>(d.duration) / STHMB_TIME_PER_SECOND);
  for (int i = 0; i < d.video_count; ++i) {
    const sthmb_vstream &v = d.video[i];
    std::printf("video %d: codec %d, %dx%d, %d fps, %d frames, %d bit/s, details 0x%08x\n", i,
                v.codec, v.width, v.height, v.frame_rate, v.frame_count, v.bit_rate,
                static_cast<unsigned>(v.detail));
  }
  for (int i = 0; i < d.audio_count; ++i) {
    const sthmb_astream &a = d.audio[i];
    std::printf("audio %d: codec %d, %d Hz, %d channels, %d bits, %d bit/s, details 0x%x\n", i,
                a.codec, a.sample_rate, a.channels, a.bits, a.bit_rate,
                static_cast<unsigned>(a.detail));
  }
  for (int i = 0; i < d.picture_count; ++i) {
    const sthmb_picture &p = d.picture[i];
    // The same flag has two meanings: animated for type 503, progressive for the other types.
    std::printf("picture %d: type %d, %dx%d%s\n", i, p.type, p.width, p.height,
                p.flag ? (p.type == 503 ? ", animated" : ", progressive") : "");
  }
  if (d.tags != nullptr) {
    std::printf("tags:\n");
    print_text("title", d.tags->title);
    print_text("artist", d.tags->artist);
    print_text("album", d.tags->album);
    print_text("genre", d.tags->genre);
    if (d.tags->year != 0) std::printf("  year: %d\n", d.tags->year);
    if (d.tags->track != 0) std::printf("  track: %d\n", d.tags->track);
  }
}

// RGB565 (little-endian words) to 8-bit RGB.
void expand565(const uint8_t *p, uint8_t *rgb) {
  // Each field is scaled so that its maximum becomes 255: a 5-bit 31 gives 31 * 255 / 31 = 255,
  // and a 6-bit 32 gives 32 * 255 / 63 = 129, rounded down.
  unsigned v = p[0] | p[1] << 8;
  rgb[0] = static_cast<uint8_t>((v >> 11) * 255 / 31);
  rgb[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
  rgb[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
}

// Picks the header by format and then writes rows without their pitch padding. For yuv420 only the
// luma plane is written, as a grey picture. Returns false when the file cannot be opened or
// closed.
bool write_picture(const char *path, const sthmbc_dbuf &d, const Format &f) {
  FILE *out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  int w = d.width[0], h = d.height[0];
  if (f.code == SIMGP_CS_RGBA8888) {
    std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 w, h);
  } else if (f.code == SIMGP_CS_YUV420) {
    std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n",
                 w, h);
  } else {
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
  }
  // Four bytes per pixel cover the widest format, RGBA, and also the 3 bytes that each RGB565
  // pixel grows to.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t *src = d.plane[0] + static_cast<size_t>(y) * d.pitch[0];
    size_t n = static_cast<size_t>(w) * f.bytes;
    if (f.code == SIMGP_CS_RGB565) {
      for (int x = 0; x < w; ++x) expand565(src + 2 * x, &row[3 * static_cast<size_t>(x)]);
      // The output row is longer than the source row: 16 pixels are 32 bytes of RGB565 but 48
      // bytes of RGB.
      n = static_cast<size_t>(w) * 3;
    } else {
      std::memcpy(row.data(), src, n);
    }
    std::fwrite(row.data(), 1, n, out);
  }
  // Closing flushes buffered data, so a full disk may only show up here.
  return std::fclose(out) == 0;
}

}  // namespace

// Exits with 2 for bad arguments, before any file is touched, with 1 when opening, extracting or
// writing fails, and with 0 on success.
int main(int argc, char **argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s FILE WIDTHxHEIGHT rgb565|rgb888|rgba8888|yuv420 FLAGS OUT\n",
                 argv[0]);
    return 2;
  }
  int w = 0, h = 0;
  // The upper limit also keeps the int arithmetic below in range: the largest plane is 4096 * 4 *
  // 4096 = 67,108,864 bytes.
  if (std::sscanf(argv[2], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
    std::fprintf(stderr, "size must be WIDTHxHEIGHT, at most 4096x4096\n");
    return 2;
  }
  const Format *f = nullptr;
  for (const Format &c : kFormats) {
    if (std::strcmp(c.name, argv[3]) == 0) f = &c;
  }
  if (f == nullptr) {
    std::fprintf(stderr, "unknown colour format %s\n", argv[3]);
    return 2;
  }
  // Base 0 accepts decimal and 0x notation. The value is kept unsigned because 0x80000000 does not
  // fit a signed 32-bit integer.
  uint32_t flags = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 0));

  std::printf("libsthmb %s", sthmb_version());
  sthmb_details details{};
  // Preset so that the failure message below prints a defined number even if the open leaves the
  // field alone.
  details.file_type = 2199;
  int err = 0;
  sthmb_ctx *ctx = sthmb_open(argv[1], &details, &err);
  if (ctx == nullptr) {
    std::printf("open failed: %d (file type %d)\n", err, details.file_type);
    return 1;
  }
  // Printed before the extraction, so the details still appear when no thumbnail can be made.
  print_details(details);

  // The caller owns the thumbnail's memory; rows as the chosen format packs them.
  std::vector<uint8_t> planes[3];
  sthmbc_dbuf dst{};
  dst.format = f->code;
  int planes_used = f->code == SIMGP_CS_YUV420 ? 3 : 1;
  for (int i = 0; i < planes_used; ++i) {
    int pw = i == 0 ? w : (w + 1) / 2, ph = i == 0 ? h : (h + 1) / 2;
    dst.width[i] = pw;
    dst.height[i] = ph;
    // Rows are packed without padding: a width of 161 gives a pitch of 322 for rgb565, and for
    // yuv420 161 luma and 81 chroma bytes.
    dst.pitch[i] = pw * (i == 0 ? f->bytes : 1);
    dst.rows[i] = ph;
    planes[i].assign(static_cast<size_t>(dst.pitch[i]) * ph, 0);
    dst.plane[i] = planes[i].data();
  }
  sthmb_req req{0, -1, flags};
  // Stays negative unless the extraction reports a time, in which case it is printed in seconds
  // from units of 100 ns.
  int64_t actual = -1;
  int rc = sthmb_extract(ctx, &req, &dst, &actual);
  // The context can go before the picture is written, because the pixels lie in planes, which main
  // owns.
  sthmb_close(ctx);
  if (rc != 0) {
    std::printf("extract failed: %d\n", rc);
    return 1;
  }
  if (actual >= 0) std::printf("frame at %.3f s\n", static_cast<double>(actual) / 1e7);
  if (!write_picture(argv[5], dst, *f)) {
    std::perror(argv[5]);
    return 1;
  }
  std::printf("wrote %dx%d %s thumbnail to %s\n", w, h, f->name, argv[5]);
  return 0;
}
