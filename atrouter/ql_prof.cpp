// "AT+PROF=": the list of profile documents and their transfer to the PC.
#include "ql_prof.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handset/settings.h"
#include "ql_classifier.h"

// The one transfer in progress, shared by successive commands: select_document fills it and
// next_piece moves `offset` on. A `pathLen` of 0 means that no document is selected.
QlDevFileInfo gDevFileInfo;

namespace {

constexpr char kPrefix[] = "AT+PROF=";
constexpr char kFolder[] = "/system/etc/pell";
constexpr char kList[] =
    "Device,Calendar,Contents,Phonebook,Memo,Message,Phonebook_com.android.exchange,"
    "Phonebook_com.google";
constexpr char kRefused[] = "+CME ERROR:2000\r\n";
// Counts the quotes too, so a quoted name that passes has at most 47 characters.
constexpr size_t kWordMax = 49;
constexpr size_t kNameMax = 49;
constexpr size_t kPiece = 128;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Selects a document by its quoted name; false when the name is refused or
// the document is missing.
bool select_document(const std::string &word) {
  // Cleared before any check: a refused name also drops the earlier selection, and a CONTINUE
  // after it is refused.
  memset(&gDevFileInfo, 0, sizeof gDevFileInfo);
  if (word.size() < 2) return false;
  std::string name = word.substr(1, word.size() - 2);
  // Without a slash or ".." the name cannot lead out of kFolder.
  if (name.empty() || name.size() > kNameMax || name.find('/') != std::string::npos ||
      name.find("..") != std::string::npos)
    return false;
  std::string path = std::string(kFolder) + "/" + name + ".xml";
  if (path.size() >= sizeof gDevFileInfo.path) return false;
  int fd = open(handset::path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The size must fit the int32_t fields `size` and `offset`. Directories and devices are refused.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INT32_MAX;
  close(fd);
  if (!ok) return false;
  memcpy(gDevFileInfo.name, name.data(), name.size());
  memcpy(gDevFileInfo.path, path.data(), path.size());
  gDevFileInfo.nameLen = static_cast<uint32_t>(word.size());
  gDevFileInfo.pathLen = static_cast<uint32_t>(path.size());
  gDevFileInfo.size = static_cast<int32_t>(st.st_size);
  gDevFileInfo.offset = 0;
  return true;
}

// The next piece of the selected document after "+PROF:"; false when the
// document cannot be read.
bool next_piece(std::string &out) {
  if (gDevFileInfo.pathLen == 0) return false;
  gDevFileInfo.file = fopen(handset::path(gDevFileInfo.path).c_str(), "rbe");
  if (!gDevFileInfo.file) return false;
  int64_t left = static_cast<int64_t>(gDevFileInfo.size) - gDevFileInfo.offset;
  // The size noted at selection is the limit, even if the file has grown since. A document of 300
  // bytes goes out as pieces of 128, 128 and 44, and the next CONTINUE gets the plain OK.
  size_t want = left <= 0                             ? 0
                : left < static_cast<int64_t>(kPiece) ? static_cast<size_t>(left)
                                                      : kPiece;
  char buf[kPiece];
  size_t got = 0;
  bool ok = true;
  if (want > 0) {
    ok = fseek(gDevFileInfo.file, gDevFileInfo.offset, SEEK_SET) == 0;
    if (ok) got = fread(buf, 1, want, gDevFileInfo.file);
    if (ok && got == 0 && ferror(gDevFileInfo.file)) ok = false;
  }
  fclose(gDevFileInfo.file);
  gDevFileInfo.file = nullptr;
  if (!ok) return false;
  // Reached at the noted size, or earlier if the file has become shorter. The offset stays, so a
  // further CONTINUE is answered in the same way.
  if (got == 0) {
    out += "OK\r\n";
    return true;
  }
  // The count comes first, as the document's own bytes may contain line ends or "#OK#".
  out += std::to_string(got) + ",";
  out.append(buf, got);
  out += "#OK#\r\n";
  gDevFileInfo.offset += static_cast<int32_t>(got);
  return true;
}

}  // namespace

// The caller must have matched the prefix already: its length is skipped here without a check.
void ql_at_prof(const char *line, std::string &out) {
  const char *p = line + strlen(kPrefix);
  while (*p && is_space(*p)) ++p;
  std::string word;
  while (p[word.size()] && !is_space(p[word.size()])) word.push_back(p[word.size()]);

  bool ok = true;
  std::string answer = "+PROF:";
  if (word.size() > kWordMax) {
    ok = false;
  } else if (word[0] == '?') {
    answer += kList;
    answer += "\r\nOK\r\n";
  } else if (word[0] == '"') {
    ok = select_document(word);
    if (ok) answer += "3GNORMAL," + std::to_string(gDevFileInfo.size) + ",#OK#\r\n";
  } else if (word.size() >= 8 && ql_strncasecmp(word.c_str(), "CONTINUE", 8) == 0) {
    ok = next_piece(answer);
  }
  // Whatever was put into `answer` before a failure is discarded, so the PC sees either a whole
  // answer or the error alone.
  out += ok ? answer : kRefused;
}
