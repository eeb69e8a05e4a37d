// Decode time of the same H.263+ and MPEG-4 Part 2 intra pictures by this
// decoder and by libavcodec, both in this process, on one thread,
// interleaved, printed with the ratio.
//
// Per picture and per decoder, one sample is the thread CPU time of:
//   ours:        create a handle, decode the access unit to planar 4:2:0,
//                delete the handle (as the thumbnail extraction does it);
//   libavcodec:  send the access unit to an open decoder (thread_count 1),
//                receive the picture, flush; the open is done once and not
//                timed, which favours libavcodec.
// libavcodec runs twice: with its SIMD code off (av_force_cpu_flags(0)
// before each decode, the like-for-like peer of a processor without SIMD)
// and with the CPU's own flags. Each round takes one sample of every decoder
// in turn; the medians of all rounds are printed. Before timing, the planes
// are compared: these codecs leave the inverse transform to IEEE 1180
// accuracy, so the pictures differ by a little, shown as max |diff| and PSNR.
//
// Usage: h263_mpeg4_vs_libavcodec [rounds] [stream...]
//        h263_mpeg4_vs_libavcodec --count ours|lavc-c|lavc-simd stream
// Streams are file paths (default: the benchmark's streams folder); names
// beginning "h263" are H.263, the others MPEG-4. --count decodes once
// untimed, then once inside counted_decode(), for
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect=counted_decode
// Without libavcodec (as in the ARM build) only our decoder is timed.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../lavc_peer.h"
#include "s263td_int.h"
#include "smp4vtd_int.h"
#include "sthmb/sthmb_video.h"

namespace {

using namespace bench_media;

const char *const kStreams[] = {"h263p_352x288.263",  "h263p_aic_352x288.263",
                                "h263p_1280x720.263", "h263p_aic_1280x720.263",
                                "mpeg4_352x288.m4v",  "mpeg4_acpred_352x288.m4v",
                                "mpeg4_1280x720.m4v", "mpeg4_acpred_1280x720.m4v"};

// The displayed picture as three tightly packed planes.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> planes;
  void take(const sthmbc_frmbuf &f, int width, int height) {
    w = width;
    h = height;
    planes.clear();
    for (int y = 0; y < h; ++y)
      planes.insert(planes.end(), f.y + y * f.luma_pitch, f.y + y * f.luma_pitch + w);
    for (const uint8_t *p : {f.u, f.v})
      for (int y = 0; y < h / 2; ++y)
        planes.insert(planes.end(), p + y * f.chroma_pitch, p + y * f.chroma_pitch + w / 2);
  }
};

struct Ours {
  bool h263 = false;
  std::vector<uint8_t> es;

  // Create, decode, delete; the picture is kept when asked.
  int decode(Picture *pic) {
    bitb au{};
    au.data = es.data();
    au.length = static_cast<int64_t>(es.size());
    sthmbcd_info info{};
    int r;
    if (h263) {
      au.type = 103;
      void *hd = s263td_create(0, nullptr);
      if (hd == nullptr) return -2;
      r = s263td_decode(hd, &au, &info, nullptr, nullptr);
      const s263td *d = static_cast<const s263td *>(hd);
      if (r == 0 && pic != nullptr) pic->take(d->frame, d->pic.width, d->pic.height);
      s263td_delete(hd);
    } else {
      au.type = 102;
      void *hd = smp4vtd_create(0, nullptr);
      if (hd == nullptr) return -2;
      r = smp4vtd_decode(hd, &au, &info, nullptr, nullptr);
      const smp4vtd *d = static_cast<const smp4vtd *>(hd);
      if (r == 0 && pic != nullptr) pic->take(d->frame, d->width, d->height);
      smp4vtd_delete(hd);
    }
    return r;
  }
};

#ifdef MEDIA_BENCH_HAVE_LAVC
AVCodecID codec_of(bool h263) {
  return h263 ? AV_CODEC_ID_H263 : AV_CODEC_ID_MPEG4;
}

// Max |diff| and PSNR of the peer's last picture against ours; false when
// the sizes or formats differ.
bool compare(const Peer &p, const Picture &ours, int *max_diff, double *psnr) {
  const AVFrame *f = p.frame;
  if (f->format != AV_PIX_FMT_YUV420P || f->width != ours.w || f->height != ours.h) return false;
  const int w = ours.w, h = ours.h;
  const uint8_t *planes[3] = {ours.planes.data(), ours.planes.data() + w * h,
                              ours.planes.data() + w * h + (w / 2) * (h / 2)};
  int64_t sse = 0, n = 0;
  *max_diff = 0;
  for (int c = 0; c < 3; ++c) {
    int s = c ? 1 : 0, pw = w >> s;
    for (int y = 0; y < (h >> s); ++y)
      for (int x = 0; x < pw; ++x) {
        int d = f->data[c][y * f->linesize[c] + x] - planes[c][y * pw + x];
        if (d < 0) d = -d;
        *max_diff = std::max(*max_diff, d);
        sse += d * d;
        ++n;
      }
  }
  *psnr = sse == 0 ? 99.0 : 10 * log10(255.0 * 255.0 * static_cast<double>(n) / sse);
  return true;
}
#endif

bool is_h263(const std::string &path) {
  return path.substr(path.find_last_of('/') + 1).rfind("h263", 0) == 0;
}

}  // namespace

// The one decode that --count measures (the name callgrind toggles on).
extern "C" __attribute__((noinline)) int counted_decode(int (*fn)(void *), void *arg) {
  return fn(arg);
}

namespace {

int count_mode(const char *which, const std::string &path) {
  Ours o;
  o.h263 = is_h263(path);
  o.es = read_file(path);
  if (o.es.empty()) return 1;
  std::string w = which;
  if (w == "ours") {
    auto fn = [](void *a) { return static_cast<Ours *>(a)->decode(nullptr); };
    if (o.decode(nullptr) != 0) return 1;
    return counted_decode(fn, &o) == 0 ? 0 : 1;
  }
#ifdef MEDIA_BENCH_HAVE_LAVC
  if (w == "lavc-c" || w == "lavc-simd") {
    av_log_set_level(AV_LOG_ERROR);
    Peer p;
    if (!p.open(w == "lavc-simd", codec_of(o.h263), o.es)) return 1;
    auto fn = [](void *a) { return static_cast<Peer *>(a)->decode(); };
    return counted_decode(fn, &p) == 0 ? 0 : 1;
  }
#endif
  fprintf(stderr, "unknown decoder %s\n", which);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "--count") == 0) return count_mode(argv[2], argv[3]);
  int rounds = argc > 1 ? atoi(argv[1]) : 31;
  if (rounds < 1) rounds = 1;
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) paths.push_back(argv[i]);
  if (paths.empty())
    for (const char *s : kStreams) paths.push_back(std::string(H263_MPEG4_BENCH_STREAMS) + "/" + s);
#ifdef MEDIA_BENCH_HAVE_LAVC
  av_log_set_level(AV_LOG_ERROR);
  printf(
      "ours: create, decode to planar 4:2:0, delete; lavc: send, receive, flush on a decoder\n"
      "opened once, 1 thread; 'C': av_force_cpu_flags(0), 'SIMD': the CPU's flags. Thread CPU\n"
      "ms per picture, median of %d interleaved rounds; ratio = ours / peer (below 1: ours is\n"
      "faster); output: max |diff| and PSNR of our planes against the peer's\n",
      rounds);
  printf("%-26s %8s | %9s %6s | %9s %6s | %s\n", "stream", "ours", "lavc C", "ratio", "lavc SIMD",
         "ratio", "output");
#else
  printf(
      "libavcodec was not found when this was built: our decoder alone (create, decode to\n"
      "planar 4:2:0, delete), thread CPU ms per picture, median of %d rounds\n",
      rounds);
  printf("%-26s %8s\n", "stream", "ours");
#endif
  int failed = 0;
  for (const std::string &path : paths) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    Ours o;
    o.h263 = is_h263(path);
    o.es = read_file(path);
    Picture pic;
    if (o.es.empty() || o.decode(&pic) != 0) {
      printf("%-26s could not be decoded\n", name.c_str());
      ++failed;
      continue;
    }
#ifdef MEDIA_BENCH_HAVE_LAVC
    Peer plain, simd;
    int d1 = 0, d2 = 0;
    double q1 = 0, q2 = 0;
    if (!plain.open(false, codec_of(o.h263), o.es) || !simd.open(true, codec_of(o.h263), o.es) ||
        !compare(plain, pic, &d1, &q1) || !compare(simd, pic, &d2, &q2)) {
      printf("%-26s could not be decoded by the peer\n", name.c_str());
      ++failed;
      continue;
    }
    const Timings t = time_rounds(
        rounds, [&] { o.decode(nullptr); }, plain, simd);
    double m = median(t.ours), p = median(t.plain), s = median(t.simd);
    printf("%-26s %8.3f | %9.3f %6.2f | %9.3f %6.2f | max %d, %.1f dB\n", name.c_str(), m, p, m / p,
           s, m / s, std::max(d1, d2), std::min(q1, q2));
#else
    std::vector<double> t_ours;
    for (int r = 0; r < rounds; ++r) {
      double t0 = thread_ms();
      o.decode(nullptr);
      t_ours.push_back(thread_ms() - t0);
    }
    printf("%-26s %8.3f\n", name.c_str(), median(t_ours));
#endif
    fflush(stdout);
  }
  return failed ? 1 : 0;
}
