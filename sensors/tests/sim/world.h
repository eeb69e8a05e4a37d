// A simulated handset in the earth's field: its pose over time, the field and
// gravity it senses, and how its two chips are mounted and distorted.
//
// The handset's own axes point forward, right and down; heading turns
// clockwise from north, pitch raises the nose, roll lowers the right side.
#pragma once

#include <functional>
#include <random>
#include <vector>

namespace sim {

struct Pose {
  double heading = 0;  // degrees
  double pitch = 0;
  double roll = 0;
};

// The pose at a time in seconds.
using Motion = std::function<Pose(double)>;

Motion still(Pose p);
// Turns through every heading, tilt and roll, the way a user waves the phone
// in a figure of eight.
Motion figure_of_eight();
// The same kind of waving at rates, amplitudes and phases drawn from a seed;
// `speed` 1 is slow, 3 about a user waving for a calibration.
Motion tumble(unsigned seed, double speed);
// From a pose, turns to each pose in turn in `move_s` seconds and holds it
// for `hold_s` seconds.
Motion tour(Pose from, const std::vector<Pose> &poses, double move_s, double hold_s);

struct Vec {
  double x = 0, y = 0, z = 0;
};

// A layout code's mounting: chip axis values from handset-frame values (the
// inverse of the daemon's mapping into library orientation).
Vec chip_from_handset(const Vec &v, int layout);

struct World {
  double field_gauss = 0.5;
  double inclination_deg = 60;  // below the horizon
  Vec hard_iron;                // library counts (4096 per gauss), handset frame
  Vec radius_factor{1, 1, 1};   // per-axis gain of the magnetometer
  double noise_counts = 0;      // uniform, library counts, per axis
  double noise_sd = 0;          // Gaussian, library counts, per axis
  Motion motion = still({});
  unsigned seed = 1;

  // The field (gauss) and the specific force (g) in handset axes.
  Vec field(const Pose &p) const;
  Vec gravity(const Pose &p) const;
  // What the magnetometer measures in library counts, handset frame.
  Vec measured_counts(const Pose &p, std::mt19937 &rng) const;
};

}  // namespace sim
