// Wakes a test when a file, or any file in a folder, is created or written,
// so that it waits on the writes it expects instead of looking again after
// a pause.
#pragma once

#include <string>

namespace handset_test {

class FileWatch {
 public:
  // `path` names a file or a folder; the watch starts at once, so nothing
  // written after this falls between it and the first look.
  explicit FileWatch(const std::string &path);
  ~FileWatch();
  FileWatch(const FileWatch &) = delete;
  FileWatch &operator=(const FileWatch &) = delete;

  bool ok() const { return fd_ >= 0; }
  // Readable once something was written, for a poll beside other files.
  int fd() const { return fd_; }
  // Until something is written or `ms` pass (-1: no bound); the writes seen
  // are consumed. False on the time-out or when the watch failed.
  bool wait(int ms);
  // Consumes the writes seen, after a poll of fd() of the caller's own.
  void drain();

 private:
  int fd_;
};

}  // namespace handset_test
