// Heading, pitch and roll from the calibrated field and gravity; the noise
// level and the quality that gate them.
#include <gtest/gtest.h>

#include <cmath>

#include "ecs_compass.h"
#include "lib_fixture.h"

namespace {

using libfix::MemStore;

// Degrees per library angle unit: a full turn is 65536 units, so 16384 is 90 degrees.
constexpr double kUnit = 360.0 / 65536;

// Brings a difference of angles to within half a turn, so a heading of 359 against an expected 0
// counts as -1 degree and not as 359.
double wrap180(double d) {
  return remainder(d, 360.0);
}

class Orientation : public ::testing::Test {
 protected:
  // The library's state g_rsk is global and outlives a test, so it is reset before the block is
  // loaded. Zero offsets and equal scales leave the field's direction unchanged, which lets the
  // tests compare angles with the simulated pose directly.
  void SetUp() override {
    RskCal exact = libfix::cal_of({0, 0, 0}, {2048, 2048, 2048});
    libfix::store_calibration(store_, exact, 1);
    libfix::fresh_process();
    ASSERT_EQ(libfix::init_over(store_), RSK_H6_OK);
  }
  // The library's heading for a pose, turned to the report's convention.
  double heading(const sim::Pose &p, double *model = nullptr) {
    sim::Vec f = world_.field(p), g = world_.gravity(p);
    int16_t ax = libfix::q15(g.x), ay = libfix::q15(g.y), az = libfix::q15(g.z);
    int16_t o[3];
    rsk_h6_get_orientation(o, ax, ay, az, libfix::wire(f.x * 4096), libfix::wire(f.y * 4096),
                           libfix::wire(f.z * 4096));
    if (model) *model = model_heading(f, ax, ay, az);
    // Face up (az below 0) the library's angle runs the other way round: -16384 becomes 16384,
    // which is 90 degrees.
    int16_t h = az < 0 ? static_cast<int16_t>(-o[2]) : o[2];
    return h * kUnit;
  }
  // The same formula in floating point.
  static double model_heading(const sim::Vec &f, int16_t ax, int16_t ay, int16_t az) {
    // Works from the same rounded gravity the library was given, so that rounding cannot show up
    // as a difference between the two.
    double h = sqrt(double(ax) * ax + double(ay) * ay + double(az) * az);
    double tx = ax / h, ty = ay / h;
    double P = -asin(tx);
    // Face up, the roll lies about -180 degrees. Held level, tx and ty are 0, cos(P) is 1 and
    // cos(R) is -1, so X is f.x, Y is f.y and the result is -atan2(f.y, f.x).
    double R = az < 0 ? asin(ty) - M_PI : -asin(ty);
    double cp = cos(P), cr = cos(R);
    double X = f.x * cp - f.y * (tx * ty) - f.z * (tx * cr);
    double Y = f.z * ty - f.y * cr;
    double H = atan2(Y, X) * 180 / M_PI;
    return az < 0 ? -H : H;
  }
  MemStore store_;
  sim::World world_;
};

// One of pitch and roll stays 0 here, the case in which the formula gives the true heading. The
// tolerance of 0.5 degrees is about 91 angle units.
TEST_F(Orientation, HeadingHoldsUnderTiltAboutOneAxis) {
  for (double psi = 0; psi < 360; psi += 25) {
    for (double tilt = -60; tilt <= 60; tilt += 15) {
      EXPECT_NEAR(wrap180(heading({psi, tilt, 0}) - psi), 0, 0.5) << psi << " pitch " << tilt;
      EXPECT_NEAR(wrap180(heading({psi, 0, tilt}) - psi), 0, 0.5) << psi << " roll " << tilt;
    }
  }
}

TEST_F(Orientation, CombinedTiltFollowsTheFormula) {
  bool off_true_heading = false;
  for (double psi = 10; psi < 360; psi += 50) {
    for (double pitch : {-40.0, -20.0, 25.0, 45.0}) {
      for (double roll : {-45.0, -20.0, 30.0, 50.0}) {
        double model;
        double got = heading({psi, pitch, roll}, &model);
        EXPECT_NEAR(wrap180(got - model), 0, 0.5) << psi << " " << pitch << " " << roll;
        // Gathered over the whole grid: at least one pose must put the model more than 1 degree
        // from the true heading, or the comparison above could not tell the formula from an exact
        // one.
        off_true_heading |= fabs(wrap180(model - psi)) > 1.0;
      }
    }
  }
  EXPECT_TRUE(off_true_heading);  // the formula is exact about one axis only
}

TEST_F(Orientation, PitchAndRollFollowGravity) {
  sim::Pose p{0, 30, 0};
  sim::Vec g = world_.gravity(p), f = world_.field(p);
  int16_t o[3];
  rsk_h6_get_orientation(o, libfix::q15(g.x), libfix::q15(g.y), libfix::q15(g.z),
                         libfix::wire(f.x * 4096), libfix::wire(f.y * 4096),
                         libfix::wire(f.z * 4096));
  // The library's pitch has the opposite sign to the pose's: 30 degrees comes out near -5461
  // units.
  EXPECT_NEAR(o[1] * kUnit, -30, 0.2);
  EXPECT_NEAR(wrap180(o[0] * kUnit), 180, 0.2);  // face up
}

// The limits are exclusive powers of two: a step of 1024 still reports 0, while 1025 reports 25.
// The first update of each case sets the starting sample at 0, so the second sees exactly the step
// under test.
TEST_F(Orientation, NoiseFollowsTheStepBetweenSamples) {
  struct Case {
    int step;
    int reported;
  } cases[] = {{1024, 0}, {1025, 25}, {2049, 50}, {4097, 75}, {8193, 100}};
  for (const Case &c : cases) {
    rsk_noise_reset();
    g_rsk.cur[0] = 0;
    rsk_noise_update();
    g_rsk.cur[0] = static_cast<int16_t>(c.step);
    rsk_noise_update();
    EXPECT_EQ(rsk_h6_get_noise_level(), c.reported) << c.step;
  }
  // The last case left the level at 100; one decay takes 5 off.
  rsk_noise_decay();
  EXPECT_EQ(rsk_h6_get_noise_level(), 95);
}

TEST_F(Orientation, QualityFromTheFilteredError) {
  struct Case {
    uint32_t e;
    int quality;
  } cases[] = {{328, 100}, {329, 99}, {2512, 75}, {8191, 10}, {8192, 10}, {0, 100}};
  // The filtered error is compared by its upper 16 bits, hence the shift. Quality stays at 100 up
  // to 328, and 8191 and 8192 both give the floor of 10.
  for (const Case &c : cases) {
    g_rsk.err_acc = c.e << 16;
    EXPECT_EQ(rsk_h6_get_quality(), c.quality) << c.e;
  }
}

TEST_F(Orientation, SlotSkipsAnglesWhileNoisyButReportsNoiseAndQuality) {
  sim::Vec f = world_.field({90, 0, 0}), g = world_.gravity({90, 0, 0});
  EcsLibSample s = {{libfix::wire(f.x * 4096), libfix::wire(f.y * 4096), libfix::wire(f.z * 4096)},
                    {libfix::q15(g.x), libfix::q15(g.y), libfix::q15(g.z)}};
  EcsOrientation o;
  for (int i = 0; i < 200; ++i) ecs_compass_get_orientation(&o, &s);
  // The low-pass filter settles up to 15 units short of the sample.
  EXPECT_NEAR(o.yaw * kUnit, 90, 1.0);
  EXPECT_NEAR(o.pitch * kUnit, 0, 0.5);
  EXPECT_NEAR(o.roll * kUnit, 0, 0.5);
  EXPECT_EQ(o.noise, 0);
  EXPECT_EQ(o.quality, 75);

  // Set directly, since the samples fed here are steady. The same `o` is passed again, so angles
  // the call skips keep their earlier values, and the reported noise is five times this level.
  g_rsk.noise = 3;
  f = world_.field({180, 0, 0});
  // Turning a level handset leaves the vertical field as it was, so mag[2] needs no update.
  s.mag[0] = libfix::wire(f.x * 4096);
  s.mag[1] = libfix::wire(f.y * 4096);
  for (int i = 0; i < 50; ++i) ecs_compass_get_orientation(&o, &s);
  EXPECT_NEAR(o.yaw * kUnit, 90, 1.0);  // the last angles, not new ones
  EXPECT_EQ(o.noise, 15);
  EXPECT_EQ(o.quality, 75);
}

}  // namespace
