// Decode time of the same H.264 I pictures by this decoder and by libavcodec,
// both in this process, on one thread, interleaved, printed with the ratio.
//
// Per picture and per decoder, one sample is the thread CPU time of:
//   ours:        create a handle, decode the access unit to planar 4:2:0,
//                delete the handle (as the thumbnail extraction does it);
//   libavcodec:  send the access unit to an open decoder (thread_count 1,
//                no frame threading), receive the picture, flush; the open
//                is done once and not timed, which favours libavcodec.
// libavcodec runs twice: with its SIMD code off (av_force_cpu_flags(0)
// before the decoder is opened, the like-for-like peer of a processor without
// SIMD) and with the CPU's own flags. Its CABAC reader's inline assembly
// for this CPU is built in and stays in both. Each round takes one sample of every
// decoder in turn; the medians of all rounds are printed. The decoded
// pictures are compared byte for byte before timing.
//
// Usage: h264_vs_libavcodec [--ours] [rounds] [stream...]   (streams: file
// paths; default the benchmark's streams folder). --ours, and a build
// without libavcodec (the ARM build under qemu-arm), time this decoder alone.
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
#include "s264td_int.h"
#include "sthmb/sthmb_video.h"

namespace {

using namespace bench_media;

const char *const kStreams[] = {"cavlc_1920x1080.264",     "cabac_1920x1080.264",
                                "cavlc_cam_1920x1080.264", "cabac_cam_1920x1080.264",
                                "cavlc_640x360.264",       "cabac_640x360.264"};

// Decodes with our decoder; the planes are kept in `planes` when asked.
int ours(std::vector<uint8_t> &es, std::vector<uint8_t> *planes, int *w, int *h) {
  void *hd = s264td_create(0, nullptr);
  if (hd == nullptr) return -1;
  bitb au{};
  au.data = es.data();
  au.length = static_cast<int64_t>(es.size());
  au.type = 104;
  sthmbcd_info info{};
  int r = s264td_decode(hd, &au, &info, nullptr, nullptr);
  if (r == 0 && planes != nullptr) {
    const s264td *d = static_cast<const s264td *>(hd);
    *w = 16 * d->width_mbs;
    *h = 16 * d->height_mbs;
    planes->clear();
    for (int y = 0; y < *h; ++y)
      planes->insert(planes->end(), d->pic.y + y * d->pic.pitch_y,
                     d->pic.y + y * d->pic.pitch_y + *w);
    for (const uint8_t *p : {d->pic.u, d->pic.v})
      for (int y = 0; y < *h / 2; ++y)
        planes->insert(planes->end(), p + y * d->pic.pitch_c, p + y * d->pic.pitch_c + *w / 2);
  }
  s264td_delete(hd);
  return r;
}

#ifdef MEDIA_BENCH_HAVE_LAVC
// Compares the peer's last picture with ours over the displayed area.
bool same_picture(const Peer &p, const std::vector<uint8_t> &ours, int w, int h) {
  const AVFrame *f = p.frame;
  if (f->format != AV_PIX_FMT_YUV420P || f->width > w || f->height > h) return false;
  const uint8_t *planes[3] = {ours.data(), ours.data() + w * h, ours.data() + w * h + w * h / 4};
  for (int c = 0; c < 3; ++c) {
    int s = c ? 1 : 0, pw = w >> s;
    for (int y = 0; y < (f->height >> s); ++y)
      if (memcmp(f->data[c] + y * f->linesize[c], planes[c] + y * pw, f->width >> s) != 0)
        return false;
  }
  return true;
}
#endif

// This decoder alone: the medians of its rounds.
int ours_alone(const std::vector<std::string> &paths, int rounds) {
  printf("ours: create, decode to planar 4:2:0, delete; thread CPU ms per picture, median of %d\n",
         rounds);
  printf("%-26s %8s\n", "stream", "ours");
  int failed = 0;
  for (const std::string &path : paths) {
    std::vector<uint8_t> es = read_file(path);
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
      double t0 = thread_ms();
      int rc = es.empty() ? -1 : ours(es, nullptr, nullptr, nullptr);
      t.push_back(thread_ms() - t0);
      if (rc != 0) break;
    }
    if (static_cast<int>(t.size()) != rounds) {
      printf("%-26s could not be decoded\n", name.c_str());
      ++failed;
      continue;
    }
    printf("%-26s %8.2f\n", name.c_str(), median(t));
    fflush(stdout);
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
  bool alone = false;
  int a = 1;
  if (a < argc && strcmp(argv[a], "--ours") == 0) {
    alone = true;
    ++a;
  }
  int rounds = a < argc ? atoi(argv[a++]) : 15;
  if (rounds < 1) rounds = 1;
  std::vector<std::string> paths;
  for (; a < argc; ++a) paths.push_back(argv[a]);
  if (paths.empty())
    for (const char *s : kStreams) paths.push_back(std::string(H264_BENCH_STREAMS) + "/" + s);
#ifndef MEDIA_BENCH_HAVE_LAVC
  printf("libavcodec-dev was not found when this was built: this decoder alone\n");
  (void)alone;
  return ours_alone(paths, rounds);
#else
  if (alone) return ours_alone(paths, rounds);
  av_log_set_level(AV_LOG_ERROR);
  printf(
      "ours: create, decode to planar 4:2:0, delete; lavc: send, receive, flush on a decoder\n"
      "opened once, 1 thread; 'C': av_force_cpu_flags(0) (its built-in inline assembly of the\n"
      "CABAC reader stays), 'SIMD': the CPU's flags. Thread CPU ms per picture, median of %d\n"
      "interleaved rounds; ratio = ours / peer (below 1: ours is faster)\n",
      rounds);
  printf("%-26s %8s | %9s %6s | %9s %6s | %s\n", "stream", "ours", "lavc C", "ratio", "lavc SIMD",
         "ratio", "output");
  int failed = 0;
  for (const std::string &path : paths) {
    std::vector<uint8_t> es = read_file(path);
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::vector<uint8_t> planes;
    int w = 0, h = 0;
    Peer plain, simd;
    if (es.empty() || ours(es, &planes, &w, &h) != 0 || !plain.open(false, AV_CODEC_ID_H264, es) ||
        !simd.open(true, AV_CODEC_ID_H264, es)) {
      printf("%-26s could not be decoded\n", name.c_str());
      ++failed;
      continue;
    }
    bool same = same_picture(plain, planes, w, h) && same_picture(simd, planes, w, h);
    const Timings t = time_rounds(
        rounds, [&] { ours(es, nullptr, nullptr, nullptr); }, plain, simd);
    double o = median(t.ours), p = median(t.plain), s = median(t.simd);
    printf("%-26s %8.2f | %9.2f %6.2f | %9.2f %6.2f | %s\n", name.c_str(), o, p, o / p, s, o / s,
           same ? "bit-exact" : "DIFFERS");
    if (!same) ++failed;
    fflush(stdout);
  }
  return failed ? 1 : 0;
#endif
}
