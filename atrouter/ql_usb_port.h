// The USB serial port: opening it in raw mode, the composition monitor that
// owns it, the gadget's connection state.
#pragma once

// Opens "/dev/ttyGS0" (retrying every second until it opens) in raw mode;
// -1 when the mode cannot be set.
int ql_open_usb_tty();
bool ql_close_usb_tty(int fd);
// Ends a running USB reader through the wake pipe.
void ql_wake_usb_reader();
// Whether a host has configured the gadget; ends a sync session when not.
bool ql_usb_is_configured();

// The monitor: one pass, then the thread that repeats it every 3 s.
void ql_usb_composition_pass();
void ql_usb_composition_thread();

// The USB reader, started by the monitor for each opening of the port.
void ql_usb_reader_thread(int usbFd);
// Called by the reader as it ends, whatever the reason.
void ql_usb_reader_ended();
