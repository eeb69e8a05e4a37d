/*
 * Builds a throwaway directory tree for a test and deletes it with the object, beside helpers that
 * read and write whole files as raw bytes.
 */
#include "temp_root.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

TempRoot::TempRoot() {
  char tmpl[] = "/tmp/vantorXXXXXX";
  path_ = mkdtemp(tmpl);
  for (const char *d :
       {"/dev", "/data/misc/sensors", "/var/log", "/sys/class/accelerometer/accelerometer"})
    std::filesystem::create_directories(path_ + d);
}

TempRoot::~TempRoot() {
  std::error_code ec;
  // The error_code overload reports a failed removal instead of throwing, since an exception
  // leaving a destructor ends the process.
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string &path, const std::string &content) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
}

}  // namespace sim
