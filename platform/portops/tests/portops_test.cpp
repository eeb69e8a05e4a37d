// Tests of the port operations, kernel and scripted.
#include "handset/portops.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "handset/portops_script.h"

using handset::PortCall;
using handset::PortOpsScript;

// A pipe has no modem lines: the kernel's own refusal comes back.
void expect_kernel_refusal() {
  int fds[2];
  // A failed ASSERT_EQ leaves only this helper, but the calling test is still marked as failed.
  ASSERT_EQ(pipe(fds), 0);
  int bits = 0;
  EXPECT_EQ(handset_port_ioctl(fds[0], TIOCMGET, reinterpret_cast<uintptr_t>(&bits)), -1);
  EXPECT_EQ(errno, ENOTTY);
  close(fds[0]);
  close(fds[1]);
}

TEST(PortOps, KernelTableReachesTheKernel) {
  expect_kernel_refusal();
}

TEST(PortOps, ScriptAnswersLineBitsAndRecordsEveryCall) {
  PortOpsScript script;
  script.set_lines(TIOCM_CD);
  int bits = 0;
  ASSERT_EQ(handset_port_ioctl(7, TIOCMGET, reinterpret_cast<uintptr_t>(&bits)), 0);
  EXPECT_EQ(bits, TIOCM_CD);
  int dtr = TIOCM_DTR;
  ASSERT_EQ(handset_port_ioctl(7, TIOCMBIS, reinterpret_cast<uintptr_t>(&dtr)), 0);
  ASSERT_EQ(handset_port_ioctl(7, TIOCMGET, reinterpret_cast<uintptr_t>(&bits)), 0);
  // TIOCMBIS adds to the bits from set_lines and does not replace them, so both are set.
  EXPECT_EQ(bits, TIOCM_CD | TIOCM_DTR);
  // This request is not one of the TIOCM* four, so 2 is recorded as a plain value and not followed
  // as a pointer.
  ASSERT_EQ(handset_port_ioctl(9, 0x40045301UL, 2), 0);
  std::vector<PortCall> want{{7, TIOCMGET, TIOCM_CD},
                             {7, TIOCMBIS, TIOCM_DTR},
                             {7, TIOCMGET, TIOCM_CD | TIOCM_DTR},
                             {9, 0x40045301UL, 2}};
  EXPECT_EQ(script.calls(), want);
}

TEST(PortOps, ScriptedFailureAndRestoredKernel) {
  {
    PortOpsScript script;
    script.fail(0x40045301UL, EIO);
    EXPECT_EQ(handset_port_ioctl(3, 0x40045301UL, 1), -1);
    EXPECT_EQ(errno, EIO);
    // No failure is scripted for TIOCMGET; the EFAULT comes from the null argument.
    EXPECT_EQ(handset_port_ioctl(3, TIOCMGET, 0), -1);
    EXPECT_EQ(errno, EFAULT);
  }
  // The script's scope has ended, so its destructor has already put the kernel table back.
  expect_kernel_refusal();
}
