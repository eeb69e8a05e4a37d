// A stand-in modem and radio for the USB router. It holds the masters of
// two pseudo-terminals whose slaves are linked at "/dev/ttySMD0" (control
// port) and "/dev/smd0" (data port) under a system root, answers AT on the
// data port like a modem, relays a data call's bytes, and serves the radio
// socket of the stand-in radio client library.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace modempeer {

struct Options {
  // The system root the ports are linked under.
  std::string root;
  // The radio socket's fixed path (served under the root); empty: no radio.
  std::string radio_socket;
  // Silence before and after "+++" that returns a data call to command mode.
  int guard_ms = 200;
  // The identification line ATI answers with.
  std::string identity = "Stand-in modem 1.0";
};

// RIL events the radio sends.
constexpr uint32_t kDunState = 11004;
constexpr uint32_t kLineState = 11011;
constexpr uint32_t kPsStatus = 11012;

class Modem {
 public:
  // Null when the ports or the radio socket cannot be made.
  static std::unique_ptr<Modem> create(const Options &options);
  ~Modem();
  Modem(const Modem &) = delete;
  Modem &operator=(const Modem &) = delete;

  // --- the ports
  // The modem goes away: both masters closed (the router reads end of
  // file) and both links removed.
  void go_away();
  // New pseudo-terminals and links; false when they cannot be made.
  bool come_back();
  // How many times the router has opened the data port (seen as the slave
  // going from closed to open).
  int data_port_opens() const;
  bool wait_data_port_opens(int count, int timeout_ms) const;
  // The control port's slave device (for stty).
  std::string control_device() const;

  // --- the AT side
  // "\r\n<line>\r\n" to the router, in command mode or not.
  bool send_unsolicited(std::string_view line);
  // The command lines received so far (without their CR).
  std::vector<std::string> commands() const;
  bool wait_command(std::string_view line, int timeout_ms) const;

  // --- a data call
  bool in_data_mode() const;
  bool wait_data_mode(bool on, int timeout_ms) const;
  // Received bytes are echoed back in data mode (default off).
  void set_loopback(bool on);
  // Raw bytes to the router (the call's data toward the PC).
  bool send_data(std::string_view bytes);
  // The bytes received in data mode, since the last call.
  std::string take_data();
  size_t data_size() const;
  bool wait_data_size(size_t n, int timeout_ms) const;
  // Until the guard time has passed since the last byte the modem received
  // (the silence an escape needs before it); false after timeout_ms.
  bool wait_quiet(int timeout_ms) const;

  // --- the radio
  // The next n connections are closed at once (refused).
  void refuse_connects(int n);
  int connects_seen() const;
  bool wait_radio_client(int timeout_ms) const;
  // An unsolicited event to every connected client.
  bool send_event(uint32_t id, std::string_view payload);
  bool send_event_ints(uint32_t id, std::initializer_list<int32_t> values);
  // Every OEM record received, oldest first.
  std::vector<std::string> oem_records() const;
  bool wait_oem_records(size_t n, int timeout_ms) const;

 private:
  explicit Modem(const Options &options);
  bool open_ports();
  void close_ports();
  void serve_ports(int stop_fd);
  void serve_radio(int stop_fd);
  void on_bytes(const char *data, size_t n);
  void on_call_bytes(const char *data, size_t n);
  void on_command(const std::string &line);
  void on_guard_elapsed();
  void hang_up();
  bool write_data(std::string_view bytes);
  template <typename F>
  bool wait(int timeout_ms, F f) const;

  Options options_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::mutex write_lock_;
  int control_ = -1, data_ = -1;
  std::string control_device_;
  int port_stop_[2] = {-1, -1};
  std::thread port_thread_;
  int opens_ = 0;

  // AT state, on the port thread (and read under lock_).
  bool echo_ = true;
  bool data_mode_ = false;
  bool call_up_ = false;
  bool loopback_ = false;
  std::string line_;
  std::vector<std::string> commands_;
  std::string received_;
  // "+++" escape: silence seen before the first '+', the count of '+' and
  // when the last byte came (milliseconds).
  int pluses_ = 0;
  bool plus_after_guard_ = false;
  long long last_byte_ms_ = 0;

  // Radio.
  int listen_ = -1;
  int radio_stop_[2] = {-1, -1};
  std::thread radio_thread_;
  std::vector<int> clients_;
  int refuse_ = 0;
  int connects_ = 0;
  std::vector<std::string> oem_;
};

}  // namespace modempeer
