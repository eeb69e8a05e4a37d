// The user file area's client paths: Name decoding, the two-name split and
// the walk from the root that never follows a link.
#include "smlds_file_path.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "handset/settings.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// The cached descriptor of the area's root, or -1. smldsFsRootFd opens it and smldsFsRootClose
// ends it; callers borrow it and must not close it.
int g_rootFd = -1;

// Writes one code point as one to four UTF-8 bytes without a terminating zero and returns how
// many. For example 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
uint32_t utf8Put(uint32_t cp, char *out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Reads big-endian units up to the first zero unit or the end. The result is a new block that the
// caller owns, or null when memory runs out or a surrogate is unpaired.
char *decodeUtf16(const uint8_t *value, uint32_t n) {
  uint32_t units = n / 2;
  // At most three bytes per unit (a pair of units makes four).
  char *out = static_cast<char *>(tncMemAlloc(units * 3 + 1));
  if (!out) return nullptr;
  uint32_t at = 0;
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t u = (static_cast<uint32_t>(value[2 * i]) << 8) | value[2 * i + 1];
    if (u == 0) break;
    if (u >= 0xDC00 && u <= 0xDFFF) {
      tncMemFree(out);
      return nullptr;  // a low surrogate without its high one
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      uint32_t low =
          i + 1 < units ? (static_cast<uint32_t>(value[2 * i + 2]) << 8) | value[2 * i + 3] : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        tncMemFree(out);
        return nullptr;
      }
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra ++i skips the low unit just used.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    at += utf8Put(u, out + at);
  }
  out[at] = 0;
  return out;
}

// One part of a two-name body: from a leading double quote to the next, or
// the whole part.
std::string unquote(const uint8_t *p, uint32_t n) {
  if (n && p[0] == '"') {
    const void *end = memchr(p + 1, '"', n - 1);
    // Without a closing quote everything after the opening one is the name; with one, whatever
    // follows it is dropped.
    uint32_t len = end ? static_cast<uint32_t>(static_cast<const uint8_t *>(end) - (p + 1)) : n - 1;
    return std::string(reinterpret_cast<const char *>(p + 1), len);
  }
  return std::string(reinterpret_cast<const char *>(p), n);
}

bool isLink(int dir, const char *name) {
  struct stat st;
  return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

char *smldsFsDecodeName(const uint8_t *value, uint32_t n) {
  if (!value) return nullptr;
  // Two zero bytes at the end of an even length mark UTF-16, so 00 41 00 00 is read as "A". Other
  // values are taken as bytes up to the first zero.
  if (n >= 2 && n % 2 == 0 && value[n - 1] == 0 && value[n - 2] == 0) return decodeUtf16(value, n);
  const void *zero = memchr(value, 0, n);
  uint32_t len = zero ? static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - value) : n;
  char *out = static_cast<char *>(tncMemAlloc(len + 1));
  if (out && len) tncMemCpy(out, value, len);
  return out;
}

// Splits at the first comma outside a quoted source: "a,b.txt","c.txt" gives a,b.txt and c.txt.
// Later commas stay in the target, and both outputs are untouched when false is returned.
bool smldsFsSplitNames(const uint8_t *text, uint32_t n, std::string *source, std::string *target) {
  if (!text) return false;
  const void *zero = memchr(text, 0, n);
  if (zero) n = static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - text);
  // A comma inside a quoted source name is part of the name.
  uint32_t from = 0;
  if (n && text[0] == '"') {
    const void *close = memchr(text + 1, '"', n - 1);
    // An unclosed quote leaves the search at the start, so the first comma splits the text after
    // all.
    if (close) from = static_cast<uint32_t>(static_cast<const uint8_t *>(close) - text) + 1;
  }
  const void *comma = memchr(text + from, ',', n - from);
  if (!comma) return false;
  uint32_t first = static_cast<uint32_t>(static_cast<const uint8_t *>(comma) - text);
  *source = unquote(text, first);
  *target = unquote(text + first + 1, n - first - 1);
  return true;
}

int smldsFsRootFd() {
  struct stat st;
  // A root removed since it was opened is opened again.
  if (g_rootFd >= 0 && fstat(g_rootFd, &st) == 0 && st.st_nlink > 0) return g_rootFd;
  smldsFsRootClose();
  std::string root = handset::path(SMLDS_FS_ROOT);
  g_rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_rootFd < 0) tncLogPrint("ERROR : file root cannot be opened (errno %d)", errno);
  return g_rootFd;
}

void smldsFsRootClose() {
  if (g_rootFd >= 0) close(g_rootFd);
  g_rootFd = -1;
}

SmldsFsPath::~SmldsFsPath() {
  if (parent_ >= 0) close(parent_);
}

// May be called again on the same object: the earlier parent is closed and the state reset first.
// A missing leaf is still OK with exists_ false, while a missing folder on the way is
// SMLDS_FS_MISSING.
tFsWalk SmldsFsPath::open(const char *client) {
  if (parent_ >= 0) close(parent_);
  parent_ = -1;
  leaf_.clear();
  parts_.clear();
  exists_ = false;
  if (!client) return SMLDS_FS_REFUSED;
  size_t n = strlen(client);
  size_t rootLength = strlen(SMLDS_FS_ROOT);
  if (n > SMLDS_FS_PATH_MAX - rootLength) return SMLDS_FS_REFUSED;
  phoneLength_ = static_cast<uint32_t>(rootLength + n);
  // Runs to at == n so that the last part is taken as well. Doubled, leading and trailing slashes
  // give empty parts, which are skipped: "/a//b/" becomes a and b.
  for (size_t at = 0; at <= n;) {
    const char *slash = strchr(client + at, '/');
    size_t end = slash ? static_cast<size_t>(slash - client) : n;
    std::string part(client + at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return SMLDS_FS_REFUSED;
    parts_.push_back(std::move(part));
  }
  // Keeps clients out of the folder where unfinished uploads collect.
  if (!parts_.empty() && parts_[0] == SMLDS_FS_UPLOAD_FOLDER) return SMLDS_FS_REFUSED;
  int root = smldsFsRootFd();
  if (root < 0) return SMLDS_FS_ERROR;
  // The walk closes each folder as it goes deeper, and the object closes its parent at the end, so
  // it needs its own duplicate of the shared root descriptor.
  int cur = fcntl(root, F_DUPFD_CLOEXEC, 0);
  if (cur < 0) return SMLDS_FS_ERROR;
  // Opens every part but the last: for a/b/c it enters a and b, and c becomes the leaf.
  for (size_t i = 0; i + 1 < parts_.size(); ++i) {
    int next = openat(cur, parts_[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // errno is saved before isLink and close can change it.
      int e = errno;
      // The failed open alone does not tell a link from a plain file, so the entry is looked at
      // again; a link is refused, not reported as missing.
      bool link = isLink(cur, parts_[i].c_str());
      close(cur);
      if (link) return SMLDS_FS_REFUSED;
      return e == ENOENT || e == ENOTDIR ? SMLDS_FS_MISSING : SMLDS_FS_ERROR;
    }
    close(cur);
    cur = next;
  }
  // From here the destructor owns the descriptor, so the returns below need no close.
  parent_ = cur;
  if (parts_.empty()) return SMLDS_FS_OK;
  leaf_ = parts_.back();
  if (fstatat(parent_, leaf_.c_str(), &status_, AT_SYMLINK_NOFOLLOW) == 0) {
    exists_ = true;
    if (S_ISLNK(status_.st_mode)) return SMLDS_FS_REFUSED;
  } else if (errno != ENOENT) {
    return SMLDS_FS_ERROR;
  }
  return SMLDS_FS_OK;
}

// The caller owns the new descriptor. The root has an empty leaf, so it is opened as "." of its
// own descriptor.
int smldsFsOpenFolder(const SmldsFsPath &path) {
  if (path.parent() < 0) return -1;
  const char *name = path.isRoot() ? "." : path.leaf();
  return openat(path.parent(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
