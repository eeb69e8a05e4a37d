/* ffmpeg's swscale on the work of media_common_bench: limited-range BT.601, a
 * 1920x1080 source. Same-size conversions go through swscale's unscaled
 * converter (its own choice for equal sizes, with its default dither), the
 * resizes through its bilinear scaler without dithering. Each runs with the
 * CPU's SIMD paths off (the phone's processor has none) and then on. Prints
 * "<name> <MP/s without SIMD> <MP/s with SIMD>" per line. */
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { W = 1920, H = 1080 };

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static struct SwsContext *context(int sw, int sh, enum AVPixelFormat sf, int dw, int dh,
                                  enum AVPixelFormat df) {
  struct SwsContext *c = sws_alloc_context();
  av_opt_set_int(c, "srcw", sw, 0);
  av_opt_set_int(c, "srch", sh, 0);
  av_opt_set_int(c, "src_format", sf, 0);
  av_opt_set_int(c, "dstw", dw, 0);
  av_opt_set_int(c, "dsth", dh, 0);
  av_opt_set_int(c, "dst_format", df, 0);
  av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
  if (sw != dw || sh != dh) av_opt_set(c, "sws_dither", "none", 0);
  if (sws_init_context(c, NULL, NULL) < 0) {
    fprintf(stderr, "swscale refused the conversion\n");
    exit(1);
  }
  return c;
}

static double rate(const char *name, enum AVPixelFormat sf, int planes, int in_bytes, int dw, int dh,
                enum AVPixelFormat df, int out_bytes) {
  uint8_t *src[4] = {0}, *dst[4] = {0};
  int sstride[4] = {0}, dstride[4] = {0};
  src[0] = malloc((size_t)W * H * in_bytes);
  sstride[0] = W * in_bytes;
  for (int i = 1; i < planes; ++i) {
    src[i] = malloc((size_t)W * H / 4);
    sstride[i] = W / 2;
  }
  uint32_t s = 1;
  for (size_t i = 0; i < (size_t)W * H * in_bytes; ++i)
    src[0][i] = (uint8_t)((s = s * 1664525u + 1013904223u) >> 24);
  for (int p = 1; p < planes; ++p)
    for (size_t i = 0; i < (size_t)W * H / 4; ++i)
      src[p][i] = (uint8_t)((s = s * 1664525u + 1013904223u) >> 24);
  dst[0] = malloc((size_t)dw * dh * out_bytes);
  dstride[0] = dw * out_bytes;
  struct SwsContext *c = context(W, H, sf, dw, dh, df);
  int runs = 0;
  double t0 = now(), t;
  do {
    sws_scale(c, (const uint8_t *const *)src, sstride, 0, H, dst, dstride);
    ++runs;
  } while ((t = now() - t0) < 1.0);
  sws_freeContext(c);
  for (int i = 0; i < 4; ++i) free(src[i]);
  free(dst[0]);
  (void)name;
  return (double)W * H / 1e6 * runs / t;
}

static void run(const char *name, enum AVPixelFormat sf, int planes, int in_bytes, int dw, int dh,
                enum AVPixelFormat df, int out_bytes) {
  av_force_cpu_flags(0);
  double plain = rate(name, sf, planes, in_bytes, dw, dh, df, out_bytes);
  av_force_cpu_flags(-1);
  double simd = rate(name, sf, planes, in_bytes, dw, dh, df, out_bytes);
  printf("%s %.1f %.1f\n", name, plain, simd);
}

int main(void) {
  run("BM_Yuv420ToRgb565", AV_PIX_FMT_YUV420P, 3, 1, W, H, AV_PIX_FMT_RGB565LE, 2);
  run("BM_Yuv420ToRgba8888", AV_PIX_FMT_YUV420P, 3, 1, W, H, AV_PIX_FMT_RGBA, 4);
  run("BM_Resize8bTo320x180", AV_PIX_FMT_GRAY8, 1, 1, 320, 180, AV_PIX_FMT_GRAY8, 1);
  run("BM_ResizeRgb888ToRgb565At320x180", AV_PIX_FMT_RGB24, 1, 3, 320, 180, AV_PIX_FMT_RGB565LE, 2);
  return 0;
}
