#include "usb_obex_link.h"

namespace pcsuite {

void UsbObexLink::send(const obex_client::Bytes &packet) {
  usb_.send(std::string_view(reinterpret_cast<const char *>(packet.data()), packet.size()));
}

obex_client::Bytes UsbObexLink::receive() {
  // One read from the pty takes whatever has come, which may run into the
  // next packet: the rest waits here for the next call.
  auto fill = [&](size_t n) {
    while (pending_.size() < n) {
      std::string got = usb_.read_at_least(n - pending_.size(), timeoutMs_);
      if (got.empty()) return false;
      pending_ += got;
    }
    return true;
  };
  if (!fill(3)) return {};
  size_t length = (static_cast<size_t>(static_cast<uint8_t>(pending_[1])) << 8) |
                  static_cast<uint8_t>(pending_[2]);
  if (length < 3 || !fill(length)) return {};
  obex_client::Bytes packet(pending_.begin(), pending_.begin() + static_cast<long>(length));
  pending_.erase(0, length);
  return packet;
}

}  // namespace pcsuite
