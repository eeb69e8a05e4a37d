/* WLAN test library: drives the WLAN chip's test mode. Every function
 * returns 0 on success or an error code, except the two frame counters,
 * which return a count, and GetErrorString, which returns the text of an
 * error code (or null when it has none).
 *
 * This build's library is a stand-in that records every call, one line
 * "Name(argument)" appended to the file named by HANDSET_QUILLOT_CALLS, and
 * answers from the file named by HANDSET_QUILLOT_SCRIPT, read at each call:
 *   Name=<integer>               result of Name (default 0)
 *   GetErrorString.<code>=<text> text for <code> (no line: null) */
#ifndef LIBQUILLOT_H
#define LIBQUILLOT_H

#ifdef __cplusplus
extern "C" {
#endif

int OpenDUT(void);
int CloseDUT(void);
int SetDataRate(int rate);
int SetLongPreamble(int longPreamble);
int SetShortGuardInterval(int shortGuard);
int SetChannel(int channel);
int TxGain(int power);
int SetBurstInterval(int interval);
int SetPayload(int payload);
int TxStartWoMod(void);
int TxStartWithMod(void);
int TxStop(void);
int RxStart(void);
int RxStop(void);
int GetErrorFrame(void);
int GetGoodFrame(void);
int DeepSleep(void);
int WakeUp(void);
const char *GetErrorString(int error);

#ifdef __cplusplus
}
#endif

#endif
