// The sensor drivers over simulated chips, the accelerometer offsets file and
// the axis remapping by mounting layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include "compass_devices.h"
#include "ecs_drivers.h"
#include "root_fixture.h"

namespace {

// Exercises the sensor operations over simulated chips, and the offset text and axis maps on plain
// buffers. The accelerometer tests go through accel_over, which builds the chip, opens it and runs
// init, leaving the descriptor in fd_ for the reads that follow. The world's motion and the
// offsets file have to be set before that call. A test that opens the chip repeatedly must close
// fd_ and set it to -1 itself, because accel_over overwrites it and the teardown closes whatever
// is still open.
TEST(CompassOffsets, TextIsRecognisedAndParsed) {
  // Recognition judges the layout and parsing the numbers, so the two can disagree: y:abcd is
  // recognised but yields only one value, while x:12345 yields three and is not recognised.
  // Numbers too large for an int are clamped to its limits.
  struct Case {
    const char *text;
    bool recognised;
    int parsed;
    int v[3];
  } cases[] = {
      {"x:0012,y:-003,z:0100\n", true, 3, {12, -3, 100}},
      {"x:0000,y:0000,z:0000\n", true, 3, {0, 0, 0}},
      {"x:12345,y:0000,z:0000\n", false, 3, {12345, 0, 0}},
      {"x:0012,y:abcd,z:0100\n", true, 1, {12, 0, 0}},
      {"x:99999999999,y:-99999999999,z:1", false, 3, {2147483647, -2147483647 - 1, 1}},
      {"x: -12,y:+3,z:7", false, 3, {-12, 3, 7}},
      {"x:", false, 0, {0, 0, 0}},
      {"", false, 0, {0, 0, 0}},
      {"y:0001,x:0002,z:3", false, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    size_t len = strlen(c.text);
    EXPECT_EQ(ecs_offsets_recognised(c.text, len) != 0, c.recognised) << c.text;
    int v[3] = {0, 0, 0};
    EXPECT_EQ(ecs_offsets_parse(c.text, len, v), c.parsed) << c.text;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " value " << i;
  }
  // The parse never reads past the length it is given.
  EXPECT_EQ(ecs_offsets_parse("x:12,y:34", 6, nullptr), 0);
  // Six characters end just after the y, so only the 12 of x can be parsed.
  int v[3] = {};
  EXPECT_EQ(ecs_offsets_parse("x:12,y:34", 6, v), 1);
  char buf[64];
  int o[3] = {12, -3, 100};
  // The 21 leaves out the terminating null. A minus sign takes one of the four places, as in -003.
  EXPECT_EQ(ecs_offsets_format(buf, sizeof buf, o), 21);
  EXPECT_STREQ(buf, "x:0012,y:-003,z:0100\n");
}

class Drivers : public RootedTest {
 protected:
  void TearDown() override {
    if (fd_ >= 0) ecs_accel_ops()->close(fd_);
    RootedTest::TearDown();
  }
  // Opens and initialises the accelerometer over a simulated chip.
  int accel_over(uint8_t type) {
    rig_ = std::make_unique<sim::CompassRig>(root_.path(), world_, type);
    rig_->register_here();
    fd_ = ecs_accel_ops()->open();
    EXPECT_GE(fd_, 0);
    return ecs_accel_ops()->init(fd_);
  }
  sim::World world_;
  std::unique_ptr<sim::CompassRig> rig_;
  int fd_ = -1;
};

TEST_F(Drivers, AccelerometerKeepsAFileItRecognises) {
  sim::write_file(offsets_path(), "x:0012,y:-003,z:0100\n");
  ASSERT_EQ(accel_over(1), 0);
  int o[3];
  ecs_accel_ops()->get_offset(fd_, o);
  EXPECT_EQ(o[0], 12);
  EXPECT_EQ(o[1], -3);
  EXPECT_EQ(o[2], 100);
  EXPECT_EQ(sim::read_file(offsets_path()), "x:0012,y:-003,z:0100\n");
}

// Text that is not recognised is kept and a line of zero offsets is appended to it; an empty file
// ends up with just that line.
TEST_F(Drivers, AccelerometerWritesZeroOffsetsOtherwise) {
  struct Case {
    const char *before, *after;
  } cases[] = {
      {"", "x:0000,y:0000,z:0000\n"},
      {"x:12345,y:0,z:0\n", "x:12345,y:0,z:0\nx:0000,y:0000,z:0000\n"},
  };
  for (const Case &c : cases) {
    sim::write_file(offsets_path(), c.before);
    ASSERT_EQ(accel_over(1), 0);
    // Starting from 9 shows that the zeros come from the driver and not from the array.
    int o[3] = {9, 9, 9};
    ecs_accel_ops()->get_offset(fd_, o);
    EXPECT_EQ(o[0], 0) << c.before;
    EXPECT_EQ(o[2], 0) << c.before;
    EXPECT_EQ(sim::read_file(offsets_path()), c.after);
    ecs_accel_ops()->close(fd_);
    fd_ = -1;
  }
}

TEST_F(Drivers, AccelerometerWithoutOffsetsFileStillReads) {
  unlink(offsets_path().c_str());
  rmdir((root_ / "/sys/class/accelerometer/accelerometer").c_str());
  // init returns -1 here, yet the offsets read as zero and the chip still delivers samples, so
  // that result does not mean the accelerometer is unusable.
  EXPECT_EQ(accel_over(1), -1);
  int o[3] = {5, 5, 5}, c[3] = {};
  ecs_accel_ops()->get_offset(fd_, o);
  EXPECT_EQ(o[1], 0);
  EXPECT_EQ(ecs_accel_ops()->read(fd_, c), 0);
  EXPECT_EQ(c[2], -256);  // flat, face up: 1 g on the chip's z
}

TEST_F(Drivers, ChipTypesGiveTheirFormatsAndLayouts) {
  // The tilt spreads gravity over two axes, so the expected counts depend on the mounting as well
  // as on the sensitivity.
  world_.motion = sim::still({0, 30, 0});
  struct Case {
    uint8_t type;
    int per_g;
    int layout;
  } cases[] = {{0, 16, 4}, {1, 256, 6}, {7, 0, 6}};
  for (const Case &c : cases) {
    accel_over(c.type);
    int counts[3] = {}, sens[3] = {};
    EXPECT_EQ(ecs_accel_ops()->read(fd_, counts), 0);
    ecs_accel_ops()->get_sensitivity(fd_, sens);
    EXPECT_EQ(sens[0], c.per_g) << int(c.type);
    EXPECT_EQ(ecs_accel_ops()->get_layout(), c.layout) << int(c.type);
    if (c.per_g) {
      sim::Vec want = sim::chip_from_handset(world_.gravity({0, 30, 0}), c.layout);
      // Half a count of tolerance allows for rounding to whole counts and nothing more.
      EXPECT_NEAR(counts[0], want.x * c.per_g, 0.5) << int(c.type);
      EXPECT_NEAR(counts[2], want.z * c.per_g, 0.5) << int(c.type);
    } else {
      EXPECT_EQ(counts[0], 0);  // no known format: nothing written
    }
    ecs_accel_ops()->close(fd_);
    fd_ = -1;
  }
}

// The board name matches as a prefix: a trailing B still gives layout 4, while a name one digit
// short gives 1. Each pass changes the property file, so the layout must not be remembered from an
// earlier call.
TEST_F(Drivers, MagnetometerLayoutFollowsTheBoard) {
  struct Case {
    const char *props;
    int layout;
  } cases[] = {{"ro.hardware=KM-V2741\n", 4},
               {"ro.hardware=KM-V2741B\n", 4},
               {"ro.hardware=KM-V274\n", 1},
               {"ro.hardware=other\n", 1},
               {"", 1}};
  for (const Case &c : cases) {
    sim::write_file(props(), c.props);
    EXPECT_EQ(ecs_mag_ops()->get_layout(), c.layout) << c.props;
  }
  int centre[3], sens[3];
  // Centre and sensitivity come back even for a descriptor of -1, so they do not depend on an open
  // device.
  ecs_mag_ops()->get_offset(-1, centre);
  ecs_mag_ops()->get_sensitivity(-1, sens);
  EXPECT_EQ(centre[1], 4096);
  EXPECT_EQ(sens[2], 512);
  EXPECT_EQ(ecs_mag_ops()->init(), 0);
}

TEST_F(Drivers, MagnetometerReadsThreeCounts) {
  world_.motion = sim::still({0, 0, 0});
  sim::CompassRig rig(root_.path(), world_, 1, 4);
  rig.register_here();
  int fd = ecs_mag_ops()->open();
  ASSERT_GE(fd, 0);
  int counts[3] = {};
  EXPECT_EQ(ecs_mag_ops()->read(fd, counts), 0);
  sim::Vec f = world_.field({0, 0, 0});
  // A zero field reads 4096 and one gauss adds 512 counts. Layout 4 runs along the handset's own
  // axes, so the field can be compared without remapping.
  EXPECT_NEAR(counts[0], 4096 + f.x * 512, 1);
  EXPECT_NEAR(counts[2], 4096 + f.z * 512, 1);
  ecs_mag_ops()->close(fd);
}

// Every layout: a chip mounted that way reads back in the handset's own axes
// for the library, and in the report's axes (right, forward, up).
TEST(CompassRemap, LayoutsUndoTheirMounting) {
  // Three different sizes and one negative value make a swapped axis or a lost sign show up.
  const sim::Vec h{0.3, -0.5, 0.8};
  for (int layout = 0; layout < 8; ++layout) {
    sim::Vec c = sim::chip_from_handset(h, layout);
    float chip[3] = {float(c.x), float(c.y), float(c.z)}, lib[3], rep[3];
    ecs_remap_axes(lib, chip, layout);
    ecs_remap_report_axes(rep, chip, layout);
    EXPECT_FLOAT_EQ(lib[0], float(h.x)) << layout;
    EXPECT_FLOAT_EQ(lib[1], float(h.y)) << layout;
    EXPECT_FLOAT_EQ(lib[2], float(h.z)) << layout;
    EXPECT_FLOAT_EQ(rep[0], float(h.y)) << layout;
    EXPECT_FLOAT_EQ(rep[1], float(h.x)) << layout;
    EXPECT_FLOAT_EQ(rep[2], float(-h.z)) << layout;
  }
  float src[3] = {1, 2, 3}, dst[3] = {};
  // Layouts above 7 fall back to a plain copy, with no swap and no sign change in the values
  // checked.
  for (int layout : {8, 9, 100}) {
    ecs_remap_axes(dst, src, layout);
    EXPECT_EQ(dst[1], 2);
    ecs_remap_report_axes(dst, src, layout);
    EXPECT_EQ(dst[2], 3);
  }
  ecs_remap_axes(nullptr, src, 0);
  ecs_remap_report_axes(dst, nullptr, 0);
}

TEST(CompassRemap, IntegerFormsReflectAboutTheCentre) {
  int v[3] = {1, 2, 3};
  ecs_swap_xy_even(v, 2);
  EXPECT_EQ(v[0], 2);
  // An odd layout leaves the pair alone; a second swap would bring back the 1.
  ecs_swap_xy_even(v, 3);
  EXPECT_EQ(v[0], 2);
  ecs_swap_xy_even(nullptr, 0);
  const int centre[3] = {4096, 4096, 4096};
  int r[3] = {4100, 4000, 5000};
  ecs_reflect_report_axes(r, centre, 4);  // (y, x, -z)
  EXPECT_EQ(r[0], 4000);
  EXPECT_EQ(r[1], 4100);
  // Raw counts are negated by mirroring them about the centre: 5000 becomes 8192 - 5000 = 3192.
  EXPECT_EQ(r[2], 2 * 4096 - 5000);
  int same[3] = {1, 2, 3};
  ecs_reflect_report_axes(same, centre, 1);
  EXPECT_EQ(same[2], 3);
  int out[3];
  ecs_reflect_axes(out, r, centre, 6);  // (-x, -y, z)
  // r holds 4000, 4100, 3192 after the in-place call above, so x mirrors to 4192 while z passes
  // through as 3192.
  EXPECT_EQ(out[0], 2 * 4096 - 4000);
  EXPECT_EQ(out[2], 2 * 4096 - 5000);
  ecs_reflect_axes(out, same, centre, 4);
  EXPECT_EQ(out[1], 2);
}

}  // namespace
