// The PC's end of the USB serial link. The phone's serial gadget is a
// pseudo-terminal: the phone side (the slave) is linked at the gadget's
// device path, the PC suite holds the master.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

namespace pcsuite {

class UsbLink {
 public:
  // Creates the pseudo-terminal and links its phone side at `device_path`
  // (an old link there is replaced). Null on failure.
  static std::unique_ptr<UsbLink> create(const std::string &device_path);
  ~UsbLink();
  UsbLink(const UsbLink &) = delete;
  UsbLink &operator=(const UsbLink &) = delete;

  // The phone has the port open (or has closed it) within `timeout_ms`.
  bool wait_port_open(int timeout_ms) const;
  bool wait_port_closed(int timeout_ms) const;
  // The phone has put the port in raw mode (no echo, no line editing).
  bool wait_raw(int timeout_ms) const;

  bool send(std::string_view bytes);
  // Reads until exactly `n` bytes came or the time is up; what comes after
  // them stays unread.
  std::string read_exact(size_t n, int timeout_ms);
  // Reads until at least `n` bytes came or the time is up; what is already
  // there behind them comes with them.
  std::string read_at_least(size_t n, int timeout_ms);
  // Reads until the bytes read end with `suffix` or the time is up.
  std::string read_until(std::string_view suffix, int timeout_ms);
  // Whatever arrives within `ms`.
  std::string read_for(int ms);
  // An AT command: sends `command` and "\r", reads until a final result
  // ("OK\r\n" or "ERROR\r\n").
  std::string at(std::string_view command, int timeout_ms);

  // Dial-up: sends the dial command `dial` and "\r", reads until the call
  // is up ("CONNECT" and its line end) or refused ("ERROR", "NO CARRIER",
  // "BUSY"); what came goes to `seen`. From then on send() and the reads
  // carry the call's raw bytes on the same port.
  bool dial(std::string_view dial, int timeout_ms, std::string *seen = nullptr);
  // The master, for programs that speak on the port themselves.
  int master() const { return master_; }

  // The PC closes its end (the cable is pulled).
  void close();
  const std::string &device_path() const { return path_; }
  // The PC's end of the link, for a client of its own run by the test.
  int fd() const { return master_; }

 private:
  UsbLink(int master, std::string path) : master_(master), path_(std::move(path)) {}
  // Reads at most `limit` bytes in all.
  std::string read_while(int timeout_ms, bool (*done)(const std::string &, const void *),
                         const void *arg, size_t limit = SIZE_MAX);
  int master_;
  std::string path_;
};

// Bytes as text for messages: printable ASCII as is, the rest as \xNN.
std::string printable(std::string_view bytes);

}  // namespace pcsuite
