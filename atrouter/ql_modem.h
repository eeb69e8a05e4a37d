// The modem, dial-up and radio side of the router: the modem's ports and
// the reader that copies its output to the PC (ql_modem.cpp), the radio
// client with its events and broadcasts (ql_ril.cpp), and the dial-up line
// with the main loop's line poll (ql_dun.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>

#include "ril_client.h"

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

// Opens the control port "/dev/ttySMD0" (115200 8N1, raw, RTS raised, no
// RTS/CTS flow control) when it is not open yet, and the data port
// "/dev/smd0" (read/write, non-blocking), retrying every second until it
// opens; returns the data port. A control port that still names the same
// device is kept.
int ql_open_modem();
// One pass of the modem reader: waits for modem output and copies it to the
// PC; end of file or a read error closes the data port in `modemFd` and
// opens the modem again.
void ql_modem_reader_pass(std::atomic<int> *modemFd);
// The reader: passes for ever.
[[noreturn]] void ql_modem_reader_thread(std::atomic<int> *modemFd);
// Start-up steps of the modem thread: open the modem, then the reader.
[[noreturn]] void ql_modem_thread();

// --- the radio
// RIL events the router takes.
constexpr uint32_t QL_RIL_DUN_STATE = 11004;
constexpr uint32_t QL_RIL_LINE_STATE = 11011;
constexpr uint32_t QL_RIL_PS_STATUS = 11012;

// Opens the client, registers the three handlers and connects, up to 50
// times 1 s apart; on success the client is in ql_info.rilClient.
bool ql_ril_connect();
// The radio thread of the start-up: ql_ril_connect once.
void ql_ril_thread();
// The handlers as the client library calls them; a payload shorter than
// its record is ignored.
int ql_ril_dun_state_hdlr(HRilClient client, const void *data, size_t len);
int ql_ril_line_state_hdlr(HRilClient client, const void *data, size_t len);
int ql_ril_ps_status_hdlr(HRilClient client, const void *data, size_t len);
// The packet service: suspended for value 0, else resumed; acts only
// during dial-up activity and returns whether it did.
extern "C" bool ql_smd_ps_status_event_hdlr(int event, int *value);

// The OEM record that asks the radio layer to send a broadcast:
// 0x16 0x00, big-endian total length, the text, a zero byte.
std::string ql_oem_broadcast_record(const char *text);
bool ql_send_broadcast(const char *text);
void ql_broadcast_pc_service(bool start);

// --- dial-up
// Sets the line the dial-up side sees on "/dev/dun": 0 off, 1 DCD, 2 DSR,
// 8 RI. 0, or -5 when the device cannot be opened or set.
int ql_set_dun_line(int value);
// The DUN broadcasts and, when they went out, the processor governor.
void ql_dun_connected();
void ql_dun_disconnected();
// One pass of the main loop: carrier mirrored to "/dev/dun", a pause, the
// gadget check with DTR, and the end of an attempted dial.
void ql_poll_line_state();
