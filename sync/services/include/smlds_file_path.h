// Client paths of the user file area, held inside its root: the Name
// header's value as an 8-bit path, and the walk from the root's descriptor
// to the folder that holds a path's last component. No component of a
// client path is ever a link, a "..", or the folder that holds uploads
// still arriving; nothing the PC names is ever used as a host path.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// The area's root as the phone names it, and the longest full path (root
// included) that a client path may make.
constexpr const char *SMLDS_FS_ROOT = "/data/_HalvornBnR_/";
constexpr uint32_t SMLDS_FS_PATH_MAX = 512;
// The hidden folder at the root where uploads collect until they are whole.
constexpr const char *SMLDS_FS_UPLOAD_FOLDER = ".mobex_upload";

// The Name header's value (n bytes) as a zero-ended 8-bit path in a new
// block (tncMemFree): a value of even length ending in 00 00 is UTF-16BE and
// becomes UTF-8 (up to its first zero unit); any other value is the text up
// to its first zero byte. NULL for a NULL value or invalid UTF-16.
char *smldsFsDecodeName(const uint8_t *value, uint32_t n);

// The two names of a copy, move or rename body: source, comma, target, the
// text taken up to its first zero byte or its end. A part that begins with
// a double quote runs to the next one. False when there is no comma.
bool smldsFsSplitNames(const uint8_t *text, uint32_t n, std::string *source, std::string *target);

// The descriptor of the root, opened when first needed and kept until
// smldsFsRootClose; -1 when the root cannot be opened.
int smldsFsRootFd();
void smldsFsRootClose();

enum tFsWalk {
  SMLDS_FS_OK,
  SMLDS_FS_REFUSED,  // "..", a link, the upload folder, or a path too long
  SMLDS_FS_MISSING,  // a folder on the way does not exist
  SMLDS_FS_ERROR,
};

// One client path resolved: the open folder that holds its last component
// and that component's status, read without following a link.
class SmldsFsPath {
 public:
  SmldsFsPath() = default;
  ~SmldsFsPath();
  SmldsFsPath(const SmldsFsPath &) = delete;
  SmldsFsPath &operator=(const SmldsFsPath &) = delete;

  tFsWalk open(const char *client);
  // The folder that holds the leaf (the root itself for the root).
  int parent() const { return parent_; }
  // The last component; empty when the path names the root.
  const char *leaf() const { return leaf_.c_str(); }
  bool isRoot() const { return parts_.empty(); }
  bool exists() const { return exists_; }
  const struct stat &status() const { return status_; }
  // The components below the root.
  const std::vector<std::string> &parts() const { return parts_; }
  // Bytes of the phone's full path (root included).
  uint32_t phoneLength() const { return phoneLength_; }

 private:
  int parent_ = -1;
  std::string leaf_;
  std::vector<std::string> parts_;
  bool exists_ = false;
  struct stat status_ {};
  uint32_t phoneLength_ = 0;
};

// Opens the folder a resolved path names (the root for the root), never
// through a link; -1 when it is no folder.
int smldsFsOpenFolder(const SmldsFsPath &path);
