// The real Quernlink as a process under a root of its own, with the PC
// suite on its USB port and the stand-in agent (this test process) on its
// socket.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_agent.h"
#include "router_env.h"
#include "spawn_tied.h"
#include "usb_link.h"

class RouterProcess : public ::testing::Test {
 protected:
  static constexpr int kWait = 10000;

  // Looks every millisecond until `done` holds, at most kWait times; the
  // last look decides.
  template <typename Done>
  static bool wait_for(Done done) {
    for (int i = 0; i < kWait && !done(); ++i) usleep(1000);
    return done();
  }

  void SetUp() override {
    root.set_composition("689e");
    root.set_gadget("USB_STATE_CONFIGURED");
    pc = pcsuite::UsbLink::create(root.path("/dev/ttyGS0"));
    ASSERT_TRUE(pc);
    ASSERT_TRUE(fakeagent::write_proc_entry(root.path("/proc"), getpid(), "kvdmobex", getuid()));
  }

  // Starts the router and waits until its port is open in raw mode.
  void start() {
    std::string err = root.path("/quernlink.err");
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(errFd, 0);
    char *argv[] = {const_cast<char *>("Quernlink"), nullptr};
    // Under ThreadSanitizer the router takes its suppressions.
    const char *tsan = getenv("TSAN_OPTIONS");
    const handset_test::Environment env(
        {{"TSAN_OPTIONS", std::string(tsan ? tsan : "") + " suppressions=" TSAN_SUPPRESSIONS}});
    pid = handset_test::spawn_tied(QUERNLINK_PATH, argv, env.envp(), errFd, errFd);
    close(errFd);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pc->wait_port_open(kWait));
    ASSERT_TRUE(pc->wait_raw(kWait));
    wait_for([&] { return std::filesystem::exists(root.path("/data/.pcsync_stream")); });
  }

  // A session as the PC suite starts it: the start command, the agent
  // woken and connected, its "OK" read by the PC.
  void start_session(const std::string &command = "AT+SYNCML=MOBEXSTART\r") {
    ASSERT_TRUE(pc->send(command));
    ASSERT_TRUE(agent.start_session(kWait));
    ASSERT_EQ(pc->read_exact(6, kWait), "\r\nOK\r\n");
  }

  bool wait_stops(int count) {
    return wait_for([&] { return agent.stops() >= count; });
  }

  // The line is in command mode: an AT command gets the router's answer.
  void expect_command_mode() {
    EXPECT_EQ(pcsuite::printable(pc->at("AT+CGMM", kWait)),
              pcsuite::printable("AT+CGMM\r\r\nKM-V2741\r\n\r\nOK\r\n"));
  }

  std::string log() const { return root.read("/quernlink.err"); }

  // The router's descriptors, without the files its threads open for a
  // moment (the composition and gadget files, "/dev/dun").
  size_t router_descriptors() const {
    size_t least = SIZE_MAX;
    for (int i = 0; i < 50; ++i) {
      size_t n = 0;
      DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
      if (!d) return 0;
      while (readdir(d)) ++n;
      closedir(d);
      least = std::min(least, n);
      usleep(1000);
    }
    return least;
  }

  void TearDown() override {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << log();
    EXPECT_EQ(log().find("Sanitizer"), std::string::npos) << log();
  }

  TestRoot root;
  fakeagent::FakeAgent agent;
  std::unique_ptr<pcsuite::UsbLink> pc;
  pid_t pid = -1;
};
