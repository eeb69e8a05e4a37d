#include "world.h"

#include <cmath>

namespace sim {

namespace {

constexpr double kDeg = M_PI / 180.0;

// Handset vector from a world (north, east, down) vector for a pose.
Vec to_handset(const Vec &w, const Pose &p) {
  double ch = cos(p.heading * kDeg), sh = sin(p.heading * kDeg);
  double cp = cos(p.pitch * kDeg), sp = sin(p.pitch * kDeg);
  double cr = cos(p.roll * kDeg), sr = sin(p.roll * kDeg);
  // Undo heading about down, then pitch about right, then roll about forward.
  Vec a{ch * w.x + sh * w.y, -sh * w.x + ch * w.y, w.z};
  Vec b{cp * a.x - sp * a.z, a.y, sp * a.x + cp * a.z};
  return Vec{b.x, cr * b.y + sr * b.z, -sr * b.y + cr * b.z};
}

}  // namespace

Motion still(Pose p) {
  return [p](double) { return p; };
}

Motion figure_of_eight() {
  return [](double t) {
    Pose p;
    p.heading = fmod(t * 23.0, 360.0);
    p.pitch = 70.0 * sin(2 * M_PI * t / 13.0);
    p.roll = 160.0 * sin(2 * M_PI * t / 29.0);
    return p;
  };
}

Vec chip_from_handset(const Vec &v, int layout) {
  switch (layout) {
    case 0:
      return {v.x, -v.y, -v.z};
    case 1:
      return {v.y, v.x, -v.z};
    case 2:
      return {-v.x, v.y, -v.z};
    case 3:
      return {-v.y, -v.x, -v.z};
    case 5:
      return {v.y, -v.x, v.z};
    case 6:
      return {-v.x, -v.y, v.z};
    case 7:
      return {-v.y, v.x, v.z};
    default:
      return v;
  }
}

Vec World::field(const Pose &p) const {
  double i = inclination_deg * kDeg;
  return to_handset({field_gauss * cos(i), 0, field_gauss * sin(i)}, p);
}

Vec World::gravity(const Pose &p) const {
  return to_handset({0, 0, -1}, p);
}

Vec World::measured_counts(const Pose &p, std::mt19937 &rng) const {
  std::uniform_real_distribution<double> n(-noise_counts, noise_counts);
  Vec f = field(p);
  return {hard_iron.x + radius_factor.x * f.x * 4096 + n(rng),
          hard_iron.y + radius_factor.y * f.y * 4096 + n(rng),
          hard_iron.z + radius_factor.z * f.z * 4096 + n(rng)};
}

}  // namespace sim
