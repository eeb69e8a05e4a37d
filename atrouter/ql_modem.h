// Writes toward the PC and the modem, the radio layer's broadcasts, and the
// main loop's line poll.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Writes all n bytes, repeating on EINTR and EAGAIN; the bytes written, or
// -1 after printing "write() failed ".
int ql_write_all(int fd, const uint8_t *data, int n);
// Writes to the USB port when it is open; the bytes written or -1.
int ql_write_usb(const uint8_t *data, size_t n);
// Writes a chunk to the modem data port; false for no data, no port or a
// failed write.
bool ql_write_modem(const uint8_t *data, int n);
// Whether a modem data port is open (the modem relay is there).
bool ql_modem_present();

// The OEM record that asks the radio layer to send a broadcast:
// 0x16 0x00, big-endian total length, the text, a zero byte.
std::string ql_oem_broadcast_record(const char *text);
bool ql_send_broadcast(const char *text);
void ql_broadcast_pc_service(bool start);

// One pass of the main loop.
void ql_poll_line_state();
