// The 64x32 tiled NV12 layout.
#ifndef QORVCMN_SRC_TILE_H
#define QORVCMN_SRC_TILE_H

namespace scmn {

constexpr int kTileW = 64;
constexpr int kTileH = 32;

// Lines of the tiled chroma plane of a picture `height` lines high: one per
// two luma lines, the last one included for odd heights.
inline int tile_chroma_height(int height) {
  return (height + 1) / 2;
}

}  // namespace scmn

#endif
