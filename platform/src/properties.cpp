// System properties of this handset build, kept as "name=value" lines in a file.
#include "cutils/properties.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Looks up and stores properties in the text file that HANDSET_PROPS names; without it, reads give
// the default and writes fail. Both sides parse the file afresh on each call through read_lines
// and hold a flock meanwhile, shared for reading and exclusive for rewriting, so cooperating
// processes do not see a half-written file.
const char *props_file() {
  const char *p = getenv("HANDSET_PROPS");
  return (p && *p) ? p : nullptr;
}

// A '=' in a key would move the point where the line is split, and a line break would start
// another entry.
bool valid_key(const char *key) {
  if (!key || !*key || strlen(key) >= PROP_NAME_MAX) return false;
  for (const char *c = key; *c; ++c)
    if (*c == '=' || *c == '\n' || *c == '\r') return false;
  return true;
}

std::vector<std::string> read_lines(FILE *f) {
  std::vector<std::string> lines;
  char *buf = nullptr;
  size_t cap = 0;
  ssize_t len;
  while ((len = getline(&buf, &cap, f)) >= 0) {
    std::string l(buf, static_cast<size_t>(len));
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(std::move(l));
  }
  free(buf);
  return lines;
}

}  // namespace

extern "C" int property_get(const char *key, char *value, const char *default_value) {
  if (!value) return 0;
  std::string found;
  bool have = false;
  const char *path = props_file();
  if (valid_key(key) && path) {
    if (FILE *f = fopen(path, "re")) {
      flock(fileno(f), LOCK_SH);
      size_t kl = strlen(key);
      for (const std::string &l : read_lines(f)) {
        // The size test keeps l[kl] in range, and the '=' test stops key "a.b" from matching the
        // line "a.bc=1".
        if (l.size() > kl && l.compare(0, kl, key) == 0 && l[kl] == '=') {
          found = l.substr(kl + 1);  // the last line for a key wins
          have = true;
        }
      }
      fclose(f);
    }
  }
  if (!have) found = default_value ? default_value : "";
  size_t n = found.size();
  // Longer values are cut to leave room for the terminating zero, and the cut length is returned.
  if (n > PROP_VALUE_MAX - 1) n = PROP_VALUE_MAX - 1;
  memcpy(value, found.data(), n);
  value[n] = '\0';
  return static_cast<int>(n);
}

extern "C" int property_set(const char *key, const char *value) {
  const char *path = props_file();
  if (!path || !valid_key(key)) return -1;
  if (!value) value = "";
  if (strlen(value) >= PROP_VALUE_MAX || strpbrk(value, "\r\n")) return -1;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  std::vector<std::string> lines;
  // Reading through a duplicate lets fclose close that one alone, while fd stays open and keeps
  // the lock.
  if (FILE *f = fdopen(dup(fd), "r")) {
    lines = read_lines(f);
    fclose(f);
  }
  std::string out;
  size_t kl = strlen(key);
  bool replaced = false;
  for (const std::string &l : lines) {
    if (l.size() > kl && l.compare(0, kl, key) == 0 && l[kl] == '=') {
      // Later duplicates are dropped: setting a to 4 in "a=1", "b=2", "a=3" leaves "a=4", "b=2".
      if (replaced) continue;
      out += std::string(key) + "=" + value + "\n";
      replaced = true;
    } else {
      out += l + "\n";
    }
  }
  if (!replaced) out += std::string(key) + "=" + value + "\n";
  int rc = 0;
  // The duplicate shares its file offset with fd, so after reading it must go back to 0, or the
  // new text would start beyond a gap of zero bytes.
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) rc = -1;
  const char *p = out.data();
  size_t left = out.size();
  while (rc == 0 && left > 0) {
    ssize_t w = write(fd, p, left);
    if (w <= 0) {
      rc = -1;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  flock(fd, LOCK_UN);
  close(fd);
  return rc;
}
