// OBEX packets over the PC's end of the USB link: each response is read
// whole by its length field, as the PC suite reads them.
#pragma once

#include <string>

#include "obex_session.h"
#include "usb_link.h"

namespace pcsuite {

class UsbObexLink : public obex_client::Link {
 public:
  UsbObexLink(UsbLink &usb, int timeoutMs) : usb_(usb), timeoutMs_(timeoutMs) {}
  void send(const obex_client::Bytes &packet) override;
  obex_client::Bytes receive() override;  // empty when none came in time

 private:
  UsbLink &usb_;
  int timeoutMs_;
  std::string pending_;  // read from the pty, not yet handed out
};

}  // namespace pcsuite
