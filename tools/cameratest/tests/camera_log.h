// The stand-in camera library's JSON-lines log as the tests read it: one
// flat object per line, values kept as their text.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

using LogEntry = std::map<std::string, std::string>;

inline std::vector<LogEntry> read_camera_log(const std::string &path) {
  std::vector<LogEntry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    LogEntry e;
    size_t i = 1;
    while (i < line.size()) {
      size_t k0 = line.find('"', i);
      if (k0 == std::string::npos) break;
      size_t k1 = line.find('"', k0 + 1);
      std::string key = line.substr(k0 + 1, k1 - k0 - 1);
      size_t v0 = k1 + 2;
      size_t v1;
      std::string value;
      if (line[v0] == '"') {
        v1 = line.find('"', v0 + 1);
        value = line.substr(v0 + 1, v1 - v0 - 1);
        ++v1;
      } else {
        v1 = line.find_first_of(",}", v0);
        value = line.substr(v0, v1 - v0);
      }
      e[key] = value;
      i = v1 + 1;
    }
    out.push_back(e);
  }
  return out;
}

// The entries of one kind ("ev" value).
inline std::vector<LogEntry> log_events(const std::vector<LogEntry> &log, const std::string &ev) {
  std::vector<LogEntry> out;
  for (const LogEntry &e : log) {
    if (e.count("ev") && e.at("ev") == ev) out.push_back(e);
  }
  return out;
}
