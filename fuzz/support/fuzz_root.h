// A private system root for a fuzz target: a fresh folder under /tmp with its
// "data" folder, named by HANDSET_ROOT, so nothing the target writes reaches
// the machine's own paths; the folder goes when the fuzzer exits.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

inline std::string *g_fuzz_root = nullptr;

inline void removeFuzzRoot() {
  std::error_code ec;
  if (g_fuzz_root) std::filesystem::remove_all(*g_fuzz_root, ec);
}

// Made on the first call; later calls give the same folder.
inline const std::string &fuzzRoot(const std::string &target) {
  if (!g_fuzz_root) {
    std::string pattern = "/tmp/" + target + "_XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    g_fuzz_root = new std::string(pattern);
    atexit(removeFuzzRoot);
    std::filesystem::create_directories(*g_fuzz_root + "/data");
    setenv("HANDSET_ROOT", g_fuzz_root->c_str(), 1);
  }
  return *g_fuzz_root;
}

}  // namespace fuzz_support
