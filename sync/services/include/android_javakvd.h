// Client of the phone-data provider: one loopback TCP connection shared by
// the whole agent, one numbered text request at a time, the reply collected
// into a fixed record of up to JAVACALL_RESULT_MAX items. Task thread only.
#pragma once

#include <stdint.h>

constexpr int JAVAKVD_PORT = 1108;  // through handset_port()
constexpr int32_t JAVACALL_RESULT_MAX = 500;

// Results of android_javakvd_cmd.
constexpr int32_t JAVAKVD_OK = 0;
constexpr int32_t JAVAKVD_ERR_ARGUMENT = -1;   // NULL record or request
constexpr int32_t JAVAKVD_ERR_CONNECT = -2;    // no connection could be made
constexpr int32_t JAVAKVD_ERR_SEND = -3;       // the request could not be sent
constexpr int32_t JAVAKVD_ERR_SEND_DATA = -4;  // the raw block could not be sent
constexpr int32_t JAVAKVD_ERR_TIMEOUT = -5;    // the provider did not answer in time
constexpr int32_t JAVAKVD_ERR_TOO_LONG = -6;   // the reply is over its cap

// Reply forms chosen by the command code.
constexpr uint32_t JAVAKVD_CMD_MMS_READ = 33;   // counted form
constexpr uint32_t JAVAKVD_CMD_MMS_WRITE = 34;  // sent with a raw block, collected as 33

// One reply. Item 0 is the status line; each item is its own zero-terminated
// block owned by the record until the caller takes it (setting the slot to
// NULL) or android_javakvd_free_result releases it.
struct tJavaCmdResult {
  int32_t count;
  int32_t len[JAVACALL_RESULT_MAX];
  char *item[JAVACALL_RESULT_MAX];
};

extern int g_sock;        // the provider connection, -1 when none
extern int g_bReconnect;  // 1: close and reopen before the next request

int android_javakvd_connect();
// Sends `request` (complete with code digits and CR LF LF) and, when given,
// `length` raw bytes of `data`, then collects the reply by the form of `code`.
int android_javakvd_cmd(uint32_t code, const char *request, const uint8_t *data, uint32_t length,
                        tJavaCmdResult *result);
void android_javakvd_free_result(tJavaCmdResult *result);
// Closes the provider connection at the end of a PC session; the next request
// connects again.
void android_javakvd_close();

// Readers of one reply piece; each returns a new block (tncMemFree), or NULL
// when no memory could be had or the reply broke off (*status tells which:
// 0 complete or ended by the stream's end, JAVAKVD_ERR_TIMEOUT, JAVAKVD_ERR_TOO_LONG).
// The length of the text goes to *length when it is given. A line of an ended
// stream is an empty text; a body or item of which nothing arrived is NULL.
char *android_javakvd_recv_line(int sock, uint32_t *length, int32_t *status);
char *android_javakvd_recv_body(int sock, uint32_t *length, int32_t *status);  // ends at LF "." LF
char *android_javakvd_recv_item(int sock, uint32_t *length, int32_t *status);  // ends at CR CR LF
// n raw bytes (and a zero byte after them); NULL when nothing arrived.
char *android_javakvd_recv_raw(int sock, uint32_t n, uint32_t *received, int32_t *status);

// The number of the provider connection in use: it grows by one with every
// new connection (0 before the first), so a caller can tell whether two
// requests went over the same one.
uint32_t android_javakvd_connection();
// While pinned to a connection number (0: not pinned), a request goes only
// over that connection: one that would connect anew fails with
// JAVAKVD_ERR_CONNECT before anything is sent, and a reply that runs into the
// 500-item rule is not resent but fails the same way.
void android_javakvd_pin(uint32_t connection);

// Send and receive calls made on the provider connection so far.
uint32_t android_javakvd_io_calls();
