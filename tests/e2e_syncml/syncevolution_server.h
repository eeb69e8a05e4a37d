// SyncEvolution's HTTP SyncML server as the PC's server, all under a
// temporary home: a peer config "phone@server" whose address book is a
// folder of vCard files, the server started inside a D-Bus session of its
// own on a free loopback port, its session logs kept.
#pragma once

#include <sys/types.h>

#include <string>

namespace syncevolution {

// Empty when everything is installed, else what is missing.
std::string missing();

class Server {
 public:
  Server();
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Configures the peer with this credential and starts the server; false
  // (with logs()) when it did not come up.
  bool start(const std::string &user, const std::string &password);
  void stop();
  // A new password for the peer config, taken from the next session on.
  bool setPassword(const std::string &password);
  std::string url() const { return url_; }
  // The address book: one vCard 3.0 file per item.
  std::string contacts() const { return home_ + "/contacts"; }
  // Writes an item file with a modification time later than any before,
  // so the server sees the change whatever the clock.
  void writeItem(const std::string &name, const std::string &vcard);
  std::string logs() const;
  // Copies the session logs of its cache folder to `dir`.
  void keepLogs(const std::string &dir) const;

 private:
  std::string env() const;
  std::string home_, url_;
  pid_t pid_ = -1;
  long touched_ = 0;
};

}  // namespace syncevolution
