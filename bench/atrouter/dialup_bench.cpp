// Dial-up relay throughput: 4 MiB from the PC to the modem and 4 MiB back
// through the real Quernlink during a data call (the PC's pseudo-terminal,
// the router, the modem's data port), beside socat relaying the same bytes
// between two pseudo-terminals in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "modem_peer.h"
#include "router_env.h"
#include "usb_link.h"

// Measures how fast the router moves a fixed block of bytes during a data call, in each direction,
// with socat between two pseudo-terminals as the yardstick. RouterCall and Socat each set up their
// process in up() and end it in their destructor, so setup stays outside the timed loop. In each
// iteration a thread sends the payload while the benchmark thread waits for the full size at the
// other end; a short transfer stops the benchmark with an error.
extern char **environ;

namespace {

constexpr size_t kBytes = 4 << 20;
constexpr int kWait = 60000;

std::string payload() {
  // The fixed seed gives the same bytes in each benchmark, so the router and socat carry an
  // identical load.
  std::mt19937 rng(7);
  std::string d(kBytes, '\0');
  for (char &c : d) c = static_cast<char>(rng() & 0xFF);
  return d;
}

bool write_all(int fd, std::string_view d) {
  size_t done = 0;
  while (done < d.size()) {
    // A terminal may take just part of the data, so the loop goes on from the first unwritten
    // byte.
    ssize_t w = write(fd, d.data() + done, d.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// Counts bytes and throws them away, as the buffer is overwritten by each read. The result can
// exceed n, because a read is not cut to what is still missing; the callers compare for equality,
// so surplus bytes fail too. The time limit applies to each wait for data, not to the whole
// transfer.
size_t read_n(int fd, size_t n) {
  static char buf[65536];
  size_t got = 0;
  while (got < n) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (poll(&p, 1, kWait) <= 0) break;
    ssize_t r = read(fd, buf, sizeof buf);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// The router with the stand-in modem and a data call up.
struct RouterCall {
  TestRoot root;
  std::unique_ptr<pcsuite::UsbLink> pc;
  std::unique_ptr<modempeer::Modem> modem;
  pid_t pid = -1;

  bool up() {
    // The state files, the radio socket setting, the PC's terminal and the modem all have to be in
    // place before the spawn, since the router inherits the environment at that moment.
    root.set_composition("689e");
    root.set_gadget("USB_STATE_CONFIGURED");
    std::filesystem::create_directories(root.path("/dev/socket"));
    root.env().set("HANDSET_RIL_SOCKET", "/dev/socket/rild-oem");
    pc = pcsuite::UsbLink::create(root.path("/dev/ttyGS0"));
    modempeer::Options o;
    o.root = root.path("");
    o.radio_socket = "/dev/socket/rild-oem";
    modem = modempeer::Modem::create(o);
    char *argv[] = {const_cast<char *>("Quernlink"), nullptr};
    if (!pc || !modem || posix_spawn(&pid, QUERNLINK_PATH, nullptr, nullptr, argv, environ) != 0)
      return false;
    // The checks run left to right and stop at the first failure. Dialling comes after the data
    // port and the radio client are up, because the call needs both.
    return pc->wait_port_open(kWait) && pc->wait_raw(kWait) &&
           modem->wait_data_port_opens(1, kWait) && modem->wait_radio_client(kWait) &&
           pc->dial("ATD*99#", kWait) && modem->wait_oem_records(1, kWait);
  }
  // This body runs before the members are destroyed, so the router is gone before its modem,
  // terminal and root directory are. It also cleans up when up() failed after the spawn.
  ~RouterCall() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

void BM_RouterPcToModem(benchmark::State &state) {
  RouterCall call;
  if (!call.up()) return state.SkipWithError("no call");
  const std::string d = payload();
  for (auto _ : state) {
    std::thread sender([&] { call.pc->send(d); });
    bool ok = call.modem->wait_data_size(d.size(), kWait);
    sender.join();
    // The exact size also shows that nothing is left over from the iteration before: with 4 MiB
    // remaining, the second one would find 8 MiB.
    if (!ok || call.modem->take_data().size() != d.size()) return state.SkipWithError("short");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

void BM_RouterModemToPc(benchmark::State &state) {
  RouterCall call;
  if (!call.up()) return state.SkipWithError("no call");
  const std::string d = payload();
  for (auto _ : state) {
    std::thread sender([&] { call.modem->send_data(d); });
    size_t got = read_n(call.pc->master(), d.size());
    sender.join();
    if (got != d.size()) return state.SkipWithError("short");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

// socat between two pseudo-terminals; the benchmark holds both slaves.
struct Socat {
  TestRoot root;
  pid_t pid = -1;
  int a = -1, b = -1;

  bool up() {
    std::string la = "link=" + root.path("/a"), lb = "link=" + root.path("/b");
    std::string pa = "PTY,raw,echo=0," + la, pb = "PTY,raw,echo=0," + lb;
    char *argv[] = {const_cast<char *>("socat"), const_cast<char *>("-b65536"), pa.data(),
                    pb.data(), nullptr};
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, argv, environ) != 0) return false;
    // socat makes the two links some time after it is spawned, so the opens are retried each
    // millisecond. An end that is already open is kept while the other is still awaited.
    for (int i = 0; i < kWait && (a < 0 || b < 0); ++i) {
      if (a < 0) a = open(root.path("/a").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (b < 0) b = open(root.path("/b").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (a < 0 || b < 0) usleep(1000);
    }
    return a >= 0 && b >= 0;
  }
  ~Socat() {
    if (a >= 0) close(a);
    if (b >= 0) close(b);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

void socat_relay(benchmark::State &state, bool forward) {
  Socat s;
  if (!s.up()) return state.SkipWithError("no socat");
  const std::string d = payload();
  int from = forward ? s.a : s.b, to = forward ? s.b : s.a;
  for (auto _ : state) {
    std::thread sender([&] { write_all(from, d); });
    size_t got = read_n(to, d.size());
    sender.join();
    if (got != d.size()) return state.SkipWithError("short");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

void BM_SocatOneWay(benchmark::State &state) {
  socat_relay(state, true);
}
void BM_SocatOtherWay(benchmark::State &state) {
  socat_relay(state, false);
}

// Real time is used because the relaying happens in another process, whose CPU time would not be
// counted here. Five iterations move 5 x 4 = 20 MiB per benchmark.
BENCHMARK(BM_RouterPcToModem)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SocatOneWay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RouterModemToPc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SocatOtherWay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
