// Text forms of the provider requests and replies: requests, escapes of user
// text, identifier lists, counts and concatenated vCards.
#pragma once

#include <stdint.h>

#include <string>

// The request terminator CR LF LF.
constexpr const char *JAVAKVD_REQUEST_END = "\r\n\n";

// True when a text argument holds CR LF LF and so cannot be sent.
bool javakvdHasRequestEnd(const char *text);

// "%03d" code, then `arguments` as they are, then CR LF LF.
std::string javakvdRequest(uint32_t code, const std::string &arguments);

// User text (SMS recipient and body): ',' becomes 0x01 and LF 0x02, and back.
// Both return a new block (tncMemFree); NULL for NULL.
char *smldsSmsAdapterEscapeText(const char *text);
char *smldsSmsAdapterUnescapeText(const char *text);

// Splits "12,7,9," into `out`, at most `capacity` identifiers and at most
// `limit` of them; pieces over 19 characters are skipped, text after the last
// comma is ignored. Returns the number stored.
uint32_t javakvdSplitIdList(const char *text, int32_t *out, uint32_t capacity, uint32_t limit);

// A count given by the provider, as a decimal number, clamped to [0, max]
// without wrap (a missing item reads as 0).
uint32_t javakvdReadCount(const char *text, uint32_t max);

// A signed decimal number that saturates instead of wrapping; *ok is false
// when the text holds no digit.
int64_t javakvdReadNumber(const char *text, bool *ok);

// In a copy of several vCards, every byte between an "END:VCARD" and the next
// "BEGIN:VCARD" becomes '-'. Returns a new block (tncMemFree).
char *javakvdFillCardGaps(const char *cards);
