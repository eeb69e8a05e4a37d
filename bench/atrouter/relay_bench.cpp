// A 1 MiB GET answered by the agent, relayed by Quernlink to the PC: the
// agent's OBEX responses over the local socket, the router's copy to the
// USB port (a pseudo-terminal), the PC reading them.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "fake_agent.h"
#include "obex_responses.h"
#include "router_env.h"
#include "usb_link.h"

// Times a GET from the PC's request to the last response byte, with the test process acting as
// both PC and agent around a spawned router. The session is opened once before the loop, and the
// responses are built once and sent again in each iteration.
extern char **environ;

namespace {

constexpr size_t kBody = 1 << 20;
// An OBEX packet length is 16 bits, so at most 65535; 3 bytes of response header and 3 of body
// header leave 65529 for data.
constexpr size_t kPacketBody = 65535 - 6;

void BM_Get1MiBAgentToPc(benchmark::State &state) {
  TestRoot root;
  root.set_composition("689e");
  root.set_gadget("USB_STATE_CONFIGURED");
  auto pc = pcsuite::UsbLink::create(root.path("/dev/ttyGS0"));
  fakeagent::FakeAgent agent;
  // Lists this process as the agent under the root's own /proc, ahead of the start command that
  // makes the router signal it.
  fakeagent::write_proc_entry(root.path("/proc"), getpid(), "kvdmobex", getuid());
  char *argv[] = {const_cast<char *>("Quernlink"), nullptr};
  pid_t pid = -1;
  if (!pc || posix_spawn(&pid, QUERNLINK_PATH, nullptr, nullptr, argv, environ) != 0) {
    state.SkipWithError("router did not start");
    return;
  }
  if (!pc->wait_port_open(10000) || !pc->wait_raw(10000) || !pc->send("AT+SYNCML=MOBEXSTART\r") ||
      !agent.start_session(10000) || pc->read_exact(6, 10000) != "\r\nOK\r\n") {
    state.SkipWithError("no session");
  } else {
    const std::string responses = fakeagent::get_responses(kBody, kPacketBody);
    for (auto _ : state) {
      // The explicit length is needed because the second byte is zero and would end a plain C
      // string.
      pc->send(std::string_view("\x83\x00\x03", 3));
      agent.recv_exact(3, 10000);
      // Sending from a second thread lets the PC side drain the terminal meanwhile; over 1 MiB
      // does not fit in the buffers between them.
      std::thread sender([&] { agent.send(responses); });
      std::string got = pc->read_exact(responses.size(), 30000);
      sender.join();
      if (got.size() != responses.size()) {
        state.SkipWithError("short relay");
        break;
      }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(responses.size()));
  }
  // Failures after the spawn also come through here, so the router is ended and reaped in those
  // cases too.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

BENCHMARK(BM_Get1MiBAgentToPc)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
