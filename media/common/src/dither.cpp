// De-banded conversion to 16-bit RGB: the luma is disturbed by small steps
// that follow the local brightness slope before the ordinary conversion.
#include <cstdlib>
#include <cstring>

#include "csc_jfif.h"
#include "csc_yuv.h"
#include "qorvcmn/simgp_dither.h"

using namespace scmn;

namespace {

// Saturates instead of wrapping, so a step at 0 or 255 cannot turn black into white.
inline uint8_t nudge(uint8_t v, int d) {
  return static_cast<uint8_t>(clamp255(v + d));
}

// Processes line `cur`, given the (already processed) line above and the
// line below, which receives its share of the steps.
void deband_line(const uint8_t *above, uint8_t *cur, uint8_t *below, int width) {
  // The bounds keep x - 1 and x + 2 inside the line. A width of 4 or less never enters the loop,
  // which leaves the lines as they were.
  for (int x = 2; x < width - 2; x += 2) {
    // From x = 4 on, this value already carries the step that the previous round wrote two pixels
    // ahead, so the loop must run left to right.
    const int c = cur[x];
    // A brighter left neighbour raises the pixel two ahead by 2; an equal or darker one lowers it
    // by 2. With 101 to the left of 100 the step is +2, with 100 it is -2.
    cur[x + 2] = nudge(cur[x + 2], cur[x - 1] > c ? 2 : -2);
    // The same test against the line above gives a step of 1 for two pixels of the line below.
    // That line must therefore be loaded already, and it takes these steps with it when its own
    // turn comes.
    const int d = above[x] > c ? 1 : -1;
    below[x] = nudge(below[x], d);
    below[x + 1] = nudge(below[x + 1], d);
  }
}

// De-bands `lines` lines of a luma plane through three rolling lines of its
// own, handing each finished line to emit(y, line). Nothing is written to
// the caller's pictures but by emit.
class Debander {
 public:
  // Allocation failure is not reported here; callers ask ok() before run(). An empty size
  // allocates nothing.
  Debander(const uint8_t *src, int pitch, int width, int lines)
      : src_(src), pitch_(pitch), width_(width), lines_(lines) {
    if (width > 0 && lines > 0)
      buf_ = static_cast<uint8_t *>(std::malloc(3 * static_cast<size_t>(width)));
  }
  ~Debander() { std::free(buf_); }
  // The object owns buf_, so a copy would free the same block twice.
  Debander(const Debander &) = delete;
  Debander &operator=(const Debander &) = delete;

  // A null buffer counts as failure only when there are lines to process, since run() returns at
  // once for an empty size.
  bool ok() const { return lines_ <= 0 || width_ <= 0 || buf_ != nullptr; }

  template <class Emit>
  void run(Emit emit) {
    if (lines_ <= 0 || width_ <= 0) return;
    load(0);
    if (lines_ > 1) load(1);
    for (int y = 0; y < lines_; ++y) {
      // The first and last lines are not processed themselves, for lack of a neighbour on one
      // side. The last one still receives the steps of the line before it.
      if (y >= 1 && y <= lines_ - 2) {
        // Line y + 1 takes the slot of line y - 2, which has been emitted and is no longer needed.
        // Loading must come before deband_line, or the copy would wipe out the steps.
        load(y + 1);
        deband_line(line(y - 1), line(y), line(y + 1), width_);
      }
      // The pointer refers to a rolling slot that a later load overwrites, so emit has to use the
      // line before it returns.
      emit(y, line(y));
    }
  }

 private:
  uint8_t *line(int y) { return buf_ + static_cast<size_t>(y % 3) * static_cast<size_t>(width_); }
  void load(int y) { std::memcpy(line(y), src_ + at(y, pitch_), static_cast<size_t>(width_)); }

  const uint8_t *src_;
  int pitch_;
  int width_;
  int lines_;
  uint8_t *buf_ = nullptr;
};

// The first H - 4 lines de-banded, the last 4 straight from the source:
// row(y, luma) converts line y with the luma line given.
template <class Row>
int deband_rows(uint8_t *const *sp, const int32_t *sw, const int32_t *sh, const int32_t *spitch,
                Row row) {
  const int w = sw[0], h = sh[0];
  const int banded = h > 4 ? h - 4 : 0;
  Debander deband(sp[0], spitch[0], w, banded);
  // Returns before any row is converted, so the destination is untouched on this error.
  if (!deband.ok()) return SIMGP_ERR_MEMORY;
  deband.run(row);
  for (int y = banded; y < h; ++y) row(y, sp[0] + at(y, spitch[0]));
  return SIMGP_OK;
}

template <class D, class S>
int dither_to_16(uint8_t *const *sp, const int32_t *sw, const int32_t *sh, const int32_t *spitch,
                 const int32_t *dpitch, uint8_t *const *dp) {
  return deband_rows(sp, sw, sh, spitch, [&](int y, const uint8_t *luma) {
    YuvLine l = S::line(sp, spitch, y);
    // Only the luma is replaced; the chroma still comes from the source planes. The buffered line
    // holds one luma byte per pixel, hence the step of 1.
    l.y = luma;
    l.ystep = 1;
    convert_line<D>(l, sw[0], dp[0] + at(y, dpitch[0]));
  });
}

template <class Pack, class L>
int jfif_dither_to_16(uint8_t *const *sp, const int32_t *sw, const int32_t *sh,
                      const int32_t *spitch, const int32_t *dpitch, uint8_t *const *dp) {
  return deband_rows(sp, sw, sh, spitch, [&](int y, const uint8_t *luma) {
    jfif::convert_row<Pack, L>(luma, jfif::chroma_rows<L>(sp, spitch, sh[0], y), sw[0],
                               dp[0] + at(y, dpitch[0]));
  });
}

}  // namespace

extern "C" {

void simgp_dit_8b(const uint8_t *src, int width, int height, int sp, int dp, uint8_t *dst) {
  simgp_cpy_8b(src, width, height, sp, dp, dst);
  // Works in place on the copy, where each line finds its upper neighbour finished. Unlike
  // deband_rows it does not spare the last four lines; heights below 3 are just copied.
  for (int y = 1; y <= height - 2; ++y)
    deband_line(dst + at(y - 1, dp), dst + at(y, dp), dst + at(y + 1, dp), width);
}

int simgp_csc_yuv400_to_rgb565_dither(SIMGP_CSC_ARGS) {
  const int w = src_width[0];
  // Covers the full height, without the plain lines that deband_rows leaves at the bottom.
  Debander deband(src_plane[0], src_pitch[0], w, src_height[0]);
  if (!deband.ok()) return SIMGP_ERR_MEMORY;
  deband.run([&](int y, const uint8_t *luma) {
    uint8_t *o = dst_plane[0] + at(y, dst_pitch[0]);
    for (int x = 0; x < w; ++x) put_grey565(o + 2 * x, luma[x]);
  });
  return SIMGP_OK;
}

#define SIMGP_DITHER(name, Dst, Src)                                                      \
  int simgp_csc_##name##_dither(SIMGP_CSC_ARGS) {                                         \
    return dither_to_16<Dst, Src>(src_plane, src_width, src_height, src_pitch, dst_pitch, \
                                  dst_plane);                                             \
  }

SIMGP_DITHER(yuv420_to_rgb565, DstRgb565, SrcYuv420)
SIMGP_DITHER(yuv420_to_bgr565, DstBgr565, SrcYuv420)
SIMGP_DITHER(yuv422n_to_rgb565, DstRgb565, SrcYuv422n)
SIMGP_DITHER(yuv422n_to_bgr565, DstBgr565, SrcYuv422n)
SIMGP_DITHER(yuv444_to_rgb565, DstRgb565, SrcYuv444)
SIMGP_DITHER(yuv444_to_bgr565, DstBgr565, SrcYuv444)
SIMGP_DITHER(yuv422w_to_rgb565, DstRgb565, SrcYuv422w)
SIMGP_DITHER(yuv422w_to_bgr565, DstBgr565, SrcYuv422w)

int simgp_csc_dither(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  const int sf = s->format, df = d->format;
  const bool to565 = df == SIMGP_CS_RGB565 || df == SIMGP_CS_BGR565;
  const bool rgb = df == SIMGP_CS_RGB565;
  if (sf == SIMGP_CS_YUV420 && df == SIMGP_CS_YUV420) {
    // Chroma sizes round up, so a 5 x 5 picture has 3 x 3 chroma samples. The chroma planes are
    // copied without any steps.
    int cw = (s->width[0] + 1) / 2, ch = (s->height[0] + 1) / 2;
    simgp_dit_8b(s->plane[0], s->width[0], s->height[0], s->pitch[0], d->pitch[0], d->plane[0]);
    simgp_cpy_8b(s->plane[1], cw, ch, s->pitch[1], d->pitch[1], d->plane[1]);
    simgp_cpy_8b(s->plane[2], cw, ch, s->pitch[2], d->pitch[2], d->plane[2]);
    return SIMGP_OK;
  }
  if (!to565) return SIMGP_ERR_UNSUPPORTED;
  typedef int (*Fn)(SIMGP_CSC_ARGS);
  Fn fn = nullptr;
  // Local copies let the YV12 case exchange the chroma planes without changing the caller's
  // picture.
  uint8_t *planes[4] = {s->plane[0], s->plane[1], s->plane[2], s->plane[3]};
  int32_t pitches[4] = {s->pitch[0], s->pitch[1], s->pitch[2], s->pitch[3]};
  switch (sf) {
    case SIMGP_CS_YUV400:
      // There is no grey to BGR565 function; the null pointer ends as SIMGP_ERR_UNSUPPORTED below.
      fn = rgb ? simgp_csc_yuv400_to_rgb565_dither : nullptr;
      break;
    case SIMGP_CS_YV12:
      // The YUV420 path with the chroma planes exchanged.
      planes[1] = s->plane[2];
      planes[2] = s->plane[1];
      pitches[1] = s->pitch[2];
      pitches[2] = s->pitch[1];
      [[fallthrough]];
    case SIMGP_CS_YUV420:
      fn = rgb ? simgp_csc_yuv420_to_rgb565_dither : simgp_csc_yuv420_to_bgr565_dither;
      break;
    case SIMGP_CS_YUV422N:
      fn = rgb ? simgp_csc_yuv422n_to_rgb565_dither : simgp_csc_yuv422n_to_bgr565_dither;
      break;
    case SIMGP_CS_YUV444:
      fn = rgb ? simgp_csc_yuv444_to_rgb565_dither : simgp_csc_yuv444_to_bgr565_dither;
      break;
    case SIMGP_CS_YUV422W:
      fn = rgb ? simgp_csc_yuv422w_to_rgb565_dither : simgp_csc_yuv422w_to_bgr565_dither;
      break;
    default:
      break;
  }
  if (fn == nullptr) return SIMGP_ERR_UNSUPPORTED;
  return fn(planes, s->width, s->height, pitches, d->pitch, d->plane);
}

#define SIMGP_JFIF_DITHER(name, Pack, L)                                                 \
  int simgp_csc_##name##_jfif_dither(SIMGP_CSC_ARGS) {                                   \
    return jfif_dither_to_16<Pack, jfif::L>(src_plane, src_width, src_height, src_pitch, \
                                            dst_pitch, dst_plane);                       \
  }

SIMGP_JFIF_DITHER(yuv420_to_rgb565, PackRgb565, L420)
SIMGP_JFIF_DITHER(yuv420_to_bgr565, PackBgr565, L420)
SIMGP_JFIF_DITHER(yuv422n_to_rgb565, PackRgb565, L422n)
SIMGP_JFIF_DITHER(yuv422n_to_bgr565, PackBgr565, L422n)
SIMGP_JFIF_DITHER(yuv444_to_rgb565, PackRgb565, L444)
SIMGP_JFIF_DITHER(yuv444_to_bgr565, PackBgr565, L444)
SIMGP_JFIF_DITHER(yuv422w_to_rgb565, PackRgb565, L422w)
SIMGP_JFIF_DITHER(yuv422w_to_bgr565, PackBgr565, L422w)

int simgp_csc_jfif_dither(const sthmbc_dbuf *s, sthmbc_dbuf *d) {
  const int sf = s->format, df = d->format;
  // No colour conversion takes place between equal formats, so the ordinary path serves here as
  // well.
  if (sf == SIMGP_CS_YUV420 && df == SIMGP_CS_YUV420) return simgp_csc_dither(s, d);
  if (df != SIMGP_CS_RGB565 && df != SIMGP_CS_BGR565) return SIMGP_ERR_UNSUPPORTED;
  const bool rgb = df == SIMGP_CS_RGB565;
  typedef int (*Fn)(SIMGP_CSC_ARGS);
  Fn fn = nullptr;
  switch (sf) {
    case SIMGP_CS_YUV400:
      fn = rgb ? simgp_csc_yuv400_to_rgb565_dither : nullptr;
      break;
    case SIMGP_CS_YUV420:
      fn = rgb ? simgp_csc_yuv420_to_rgb565_jfif_dither : simgp_csc_yuv420_to_bgr565_jfif_dither;
      break;
    case SIMGP_CS_YUV422N:
      fn = rgb ? simgp_csc_yuv422n_to_rgb565_jfif_dither : simgp_csc_yuv422n_to_bgr565_jfif_dither;
      break;
    case SIMGP_CS_YUV444:
      fn = rgb ? simgp_csc_yuv444_to_rgb565_jfif_dither : simgp_csc_yuv444_to_bgr565_jfif_dither;
      break;
    case SIMGP_CS_YUV422W:
      fn = rgb ? simgp_csc_yuv422w_to_rgb565_jfif_dither : simgp_csc_yuv422w_to_bgr565_jfif_dither;
      break;
    default:
      break;
  }
  if (fn == nullptr) return SIMGP_ERR_UNSUPPORTED;
  return fn(s->plane, s->width, s->height, s->pitch, d->pitch, d->plane);
}

}  // extern "C"
