// Pieces shared by the file adapter's stages: creation with the area's
// modes (always exclusive, never through a link), the one-file copy, the
// listing of one folder and the removal of a folder's contents, all relative
// to open folder descriptors.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// A new file (O_CREAT|O_EXCL|O_NOFOLLOW) with the file mode, open for
// writing; -1 on failure.
int smldsFsCreateFile(int dir, const char *name);
// A new folder with the folder mode; false on failure (errno kept).
bool smldsFsMakeFolder(int dir, const char *name);
// Copies the regular file srcDir/srcName to the new file dstDir/dstName in
// 8 KB blocks; a copy that fails leaves no destination behind.
bool smldsFsCopyFile(int srcDir, const char *srcName, int dstDir, const char *dstName);

struct SmldsFsEntry {
  std::string name;
  struct stat status;  // of the entry itself, never of what a link names
};
// The entries of the open folder `dir` but "." and ".." (and, for the
// root, the upload folder); false when it cannot be read.
bool smldsFsReadFolder(int dir, bool isRoot, std::vector<SmldsFsEntry> *entries);
// Removes everything inside the open folder `dir`: sub-folders (entered
// only when they are folders, never through a link, and removed after their
// contents), then files, then links and special files, which are unlinked.
// 0, 1 when a sub-folder or file stayed, 2 when another entry stayed.
int smldsFsEmptyFolder(int dir);
