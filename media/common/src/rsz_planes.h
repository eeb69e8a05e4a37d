// Which planes of a picture format a resize, copy or turn works on, and as
// what kind of pixel.
#ifndef QORVCMN_SRC_RSZ_PLANES_H
#define QORVCMN_SRC_RSZ_PLANES_H

namespace scmn {

enum class PixKind { k8, kPair, k565, k24, k32 };

struct PlaneSet {
  int count;
  PixKind kind[3];
};

// Planes 0..count-1 in the order of the descriptor. For resize: false for a
// format it does not handle.
inline bool rsz_planes(int format, PlaneSet *s) {
  switch (format) {
    case 0:
      *s = {1, {PixKind::k8}};
      return true;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
      *s = {3, {PixKind::k8, PixKind::k8, PixKind::k8}};
      return true;
    case 6:
    case 7:
      *s = {2, {PixKind::k8, PixKind::kPair}};
      return true;
    case 200:
    case 201:
      *s = {1, {PixKind::k565}};
      return true;
    case 400:
    case 401:
      *s = {1, {PixKind::k24}};
      return true;
    case 500:
    case 501:
    case 502:
    case 503:
      *s = {1, {PixKind::k32}};
      return true;
    default:
      return false;
  }
}

inline int bytes_of(PixKind k) {
  switch (k) {
    case PixKind::k8:
      return 1;
    case PixKind::kPair:
    case PixKind::k565:
      return 2;
    case PixKind::k24:
      return 3;
    default:
      return 4;
  }
}

}  // namespace scmn

#endif
