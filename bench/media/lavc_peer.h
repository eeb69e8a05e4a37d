// What the decode benchmarks beside libavcodec share: reading a stream,
// thread CPU time, medians, and libavcodec as the peer decoder of one access
// unit on one thread (defined when the benchmark is built with libavcodec).
#ifndef BENCH_MEDIA_LAVC_PEER_H
#define BENCH_MEDIA_LAVC_PEER_H

#include <stdint.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef MEDIA_BENCH_HAVE_LAVC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
}
#endif

namespace bench_media {

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

#ifdef MEDIA_BENCH_HAVE_LAVC
// libavcodec decoding one access unit: the decoder is opened once (not
// timed, which favours it); each decode sends the unit, ends the stream,
// receives the picture and flushes.
struct Peer {
  AVCodecContext *ctx = nullptr;
  AVPacket *pkt = nullptr;
  AVFrame *frame = nullptr;
  bool simd = true;

  // The DSP functions are chosen from the CPU flags when a decoder sets up
  // its context (H.264: again whenever a sequence parameter set is taken
  // into use, every access unit after a flush), so the flags are forced
  // before every decode.
  void force() const { av_force_cpu_flags(simd ? -1 : 0); }

  bool open(bool with_simd, AVCodecID id, std::vector<uint8_t> &es) {
    simd = with_simd;
    force();
    const AVCodec *codec = avcodec_find_decoder(id);
    if (codec == nullptr) return false;
    ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->thread_type = 0;
    bool ok = avcodec_open2(ctx, codec, nullptr) == 0;
    pkt = av_packet_alloc();
    frame = av_frame_alloc();
    pkt->data = es.data();
    pkt->size = static_cast<int>(es.size());
    return ok && decode() == 0;
  }
  int decode() {
    force();
    int r = avcodec_send_packet(ctx, pkt);
    if (r == 0) r = avcodec_send_packet(ctx, nullptr);  // end of stream: the picture comes out
    if (r == 0) r = avcodec_receive_frame(ctx, frame);
    avcodec_flush_buffers(ctx);
    return r;
  }
  ~Peer() {
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
  }
};

// Thread CPU ms of each decoder, one sample of each per round in turn:
// `ours`, then the peer with its SIMD off and on; the CPU's own flags are
// restored at the end.
struct Timings {
  std::vector<double> ours, plain, simd;
};
template <class Ours>
Timings time_rounds(int rounds, Ours ours, Peer &plain, Peer &simd) {
  Timings t;
  for (int r = 0; r < rounds; ++r) {
    double t0 = thread_ms();
    ours();
    t.ours.push_back(thread_ms() - t0);
    for (Peer *p : {&plain, &simd}) {
      p->force();
      t0 = thread_ms();
      p->decode();
      (p == &plain ? t.plain : t.simd).push_back(thread_ms() - t0);
    }
  }
  av_force_cpu_flags(-1);
  return t;
}
#endif

}  // namespace bench_media

#endif
