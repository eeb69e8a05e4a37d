/*
 * Works out what a handset's sensors would sense: a motion maps a time to a pose, and the pose
 * turns the world's field and gravity into handset axes. The motion builders return closures
 * holding their parameters by value, so a pose depends on nothing but the time passed in. The
 * random state for measurement noise belongs to the caller.
 */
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
  // Each turn works on the previous result, so the order matters. At heading 90, north (1, 0, 0)
  // becomes (0, -1, 0), the left side.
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

Motion tumble(unsigned seed, double speed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  // Drawn once, in this order; reordering the draws changes the motion a seed gives.
  double turn = 15 + 15 * u(rng), pitch = 50 + 30 * u(rng), pitch_s = 9 + 8 * u(rng);
  double roll = 110 + 60 * u(rng), roll_s = 18 + 16 * u(rng);
  double pitch_ph = 2 * M_PI * u(rng), roll_ph = 2 * M_PI * u(rng), heading0 = 360 * u(rng);
  return [=](double t) {
    t *= speed;
    Pose p;
    p.heading = fmod(heading0 + t * turn, 360.0);
    p.pitch = pitch * sin(2 * M_PI * t / pitch_s + pitch_ph);
    p.roll = roll * sin(2 * M_PI * t / roll_s + roll_ph);
    return p;
  };
}

Motion tour(Pose from, const std::vector<Pose> &poses, double move_s, double hold_s) {
  return [=](double t) {
    Pose a = from;
    for (const Pose &b : poses) {
      if (t < move_s) {
        double f = t / move_s;
        // Heading and roll take the short way round: 270 to 0 gives remainder(-270, 360) = 90, so
        // the heading climbs to 360 rather than sweeping back.
        return Pose{a.heading + f * remainder(b.heading - a.heading, 360.0),
                    a.pitch + f * (b.pitch - a.pitch),
                    a.roll + f * remainder(b.roll - a.roll, 360.0)};
      }
      t -= move_s;
      if (t < hold_s) return b;
      t -= hold_s;
      a = b;
    }
    // Past the last hold the handset stays at the last pose, or at the start pose if the list is
    // empty.
    return a;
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
    // Layout 4 and unlisted codes leave the axes as they are.
    default:
      return v;
  }
}

Vec World::field(const Pose &p) const {
  double i = inclination_deg * kDeg;
  return to_handset({field_gauss * cos(i), 0, field_gauss * sin(i)}, p);
}

Vec World::gravity(const Pose &p) const {
  // Specific force at rest points up, against gravity's pull, so a flat handset gives z = -1.
  return to_handset({0, 0, -1}, p);
}

Vec World::measured_counts(const Pose &p, std::mt19937 &rng) const {
  std::uniform_real_distribution<double> n(-noise_counts, noise_counts);
  std::normal_distribution<double> g(0, noise_sd);
  auto noise = [&] { return (noise_counts > 0 ? n(rng) : 0) + (noise_sd > 0 ? g(rng) : 0); };
  Vec f = field(p);
  // The gain scales the field but neither noise nor hard iron: 0.5 gauss at gain 1.1 gives 2252.8
  // counts before both.
  double x = radius_factor.x * f.x * 4096 + noise();
  double y = radius_factor.y * f.y * 4096 + noise();
  double z = radius_factor.z * f.z * 4096 + noise();
  return {hard_iron.x + x, hard_iron.y + y, hard_iron.z + z};
}

}  // namespace sim
