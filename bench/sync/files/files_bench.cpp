// The user file area's throughput. BM_Upload10MiB and BM_Download10MiB: one
// m-obex file_write or file_read of 10 MiB per iteration, from the
// libopenobex PC client on the USB pty through the real Quernlink and
// kvdmobex (session start and end included). BM_FolderCopy1000Files and
// BM_CpR1000Files: the adapter's folder copy of 1,000 files of 10 KB, and
// cp -r of the same tree.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "mobex_system.h"
#include "smlds_file_adapter.h"
#include "smlds_file_path.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kTransfer = 10u << 20;

void randomFile(const std::string &path, size_t n) {
  std::mt19937 rng(7);
  std::string s(n, 0);
  for (char &c : s) c = static_cast<char>(rng());
  std::ofstream(path, std::ios::binary) << s;
}

void transfer(benchmark::State &state, bool upload) {
  e2e_mobex::MobexSystem phone(60000);
  if (!phone.start()) {
    state.SkipWithError("the PC link did not start");
    return;
  }
  std::string source = phone.path("/source.bin"), back = phone.path("/back.bin");
  randomFile(source, kTransfer);
  if (!upload &&
      phone.runClient(OBEX_CLIENT_PATH, {"put", "m-obex/fs/file_write", "big.bin", source})
              .status != 0) {
    state.SkipWithError("upload failed");
    return;
  }
  for (auto _ : state) {
    std::vector<std::string> commands =
        upload ? std::vector<std::string>{"put", "m-obex/fs/file_write", "big.bin", source}
               : std::vector<std::string>{"get", "m-obex/fs/file_read", "big.bin", back};
    if (phone.runClient(OBEX_CLIENT_PATH, commands).status != 0) {
      state.SkipWithError("transfer failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTransfer));
}

void BM_Upload10MiB(benchmark::State &state) {
  transfer(state, true);
}
void BM_Download10MiB(benchmark::State &state) {
  transfer(state, false);
}
BENCHMARK(BM_Upload10MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download10MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A root with a tree of 1,000 files of 10 KB in ten folders.
struct Tree {
  Tree() {
    char pattern[] = "/tmp/files-bench-XXXXXX";
    root = mkdtemp(pattern);
    setenv("HANDSET_ROOT", root.c_str(), 1);
    setenv("HANDSET_LOG", "/dev/null", 1);
    area = root + "/data/_HalvornBnR_";
    std::string block(10 * 1024, 'f');
    for (int d = 0; d < 10; ++d) {
      std::string dir = area + "/src/d" + std::to_string(d);
      fs::create_directories(dir);
      for (int f = 0; f < 100; ++f) std::ofstream(dir + "/f" + std::to_string(f)) << block;
    }
    smldsFsRootClose();
  }
  ~Tree() {
    smldsFsRootClose();
    fs::remove_all(root);
  }
  std::string root, area;
};

void BM_FolderCopy1000Files(benchmark::State &state) {
  Tree tree;
  for (auto _ : state) {
    if (smldsMultimediaFileAdapterFolderCopy("copy", "src") != SMLDS_PIM_OK) {
      state.SkipWithError("copy failed");
      return;
    }
    state.PauseTiming();
    fs::remove_all(tree.area + "/copy");
    state.ResumeTiming();
  }
}

void BM_CpR1000Files(benchmark::State &state) {
  Tree tree;
  std::string command = "cp -r '" + tree.area + "/src' '" + tree.area + "/copy'";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      return;
    }
    state.PauseTiming();
    fs::remove_all(tree.area + "/copy");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FolderCopy1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpR1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
