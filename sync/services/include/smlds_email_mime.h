// MIME message codec of the e-mail item path: reads an Internet mail text
// into a mail record and a tree of parts, and writes a mail record back as a
// MIME text with its body and attachment parts.
#pragma once

#include <stdint.h>

// One part of a message; a node owns its texts, children and siblings.
struct part_msg {
  char *content_type;
  char *content_transfer_encoding;
  char *content_disposition;
  char *boundary;  // "--" and the boundary parameter
  char *filename;
  char *charset;
  uint32_t offset;  // the part's body in the message
  uint32_t length;
  part_msg *child;
  part_msg *sibling;
};

struct tMailData {
  int32_t messageType;  // 2 when MESSAGE_TYPE says SMS
  char *from;
  char *to;
  char *cc;
  char *bcc;
  char *replyTo;
  char *subject;
  int32_t priority;  // X-Priority, 3 when absent
  char *bodyText;    // the body to compose
  char *attachName;
  char *attachments;  // paths separated by ','
  char *date;
  uint32_t bodyOffset;  // body of a message that is not MIME
  uint32_t bodyLength;
  int32_t read;
  int32_t forwarded;
  int32_t replied;
  int32_t deleted;
  int32_t flagged;
  part_msg *root;
  char *decodedBody;  // the first part's body, decoded (zero-terminated)
  uint32_t decodedBodyLength;
  uint8_t *secondPart;  // bytes of the part after the first
  uint32_t secondPartLength;
};

// Parse results.
constexpr int32_t SMLDS_EMAIL_PARSE_FAILED = 2;
constexpr int32_t SMLDS_EMAIL_PARSE_OK = 4;
// Deepest nesting of multipart parts a message may have.
constexpr int32_t SMLDS_EMAIL_MAX_DEPTH = 32;
// Longest header value read.
constexpr uint32_t SMLDS_EMAIL_VALUE_MAX = 4096;

// Reading. The readers share the module's parse position (an offset into the
// message and its length): they are not for concurrent use.
int32_t smldsEmailParseMime(const char *message, tMailData **mail);
uint32_t smldsEmailDecodeBuffer(char *output, const char *message);
int32_t smldsEmailParseHeader(part_msg *part, const char *message);
int32_t smldsEmailMakeTree(part_msg *parent, const char *message);
char *smldsEmailGetBoundary(const char *header, const char *name);
char *smldsEmailGetParamValue(const char *header, const char *name);
int32_t smldsEmailIndexOf(const char *text, const char *pattern);
part_msg *smldsEmailCreatePartMsgNode();
void smldsEmailReleasePartMsgNode(part_msg *node);
void smldsEmailPrintTree(const part_msg *node, int32_t depth);

// Writing. The composed text is new (tncMemFree); the result is its length,
// -1 for a NULL record, -3 without a To address.
int32_t smldsEmailComposeBody(const tMailData *mail, char **output);
// Writes the message into `output` (NULL: only counts); its length.
int32_t mcreate(const tMailData *mail, char *output);
int32_t smldsEmailFindTypes(const char *body, const char *attachments);
const char *_smlCttypesFindEncodingMethod(const uint8_t *text, uint32_t n);
const char *_smlCttypesFindEncodingMethodOfFile(int fd);
const char *_smlCttypesFindTypeForSuffix(const char *path, const char *method);
// The source of the boundary's random digits.
void smldsEmailSeedBoundary(uint32_t seed);

// Block coders: each writes into the caller's buffer and returns the bytes
// written. Room needed: base64 4 per 3 bytes and 2 per 57 with lines;
// quoted-printable 3 per byte and 3 per 25 in body mode; ISO-2022-KR 6 and 2
// per byte; base64 decoding 3 per 4 characters.
uint32_t smldsB64eBlock(const uint8_t *in, uint32_t n, char *out, int lines);
uint32_t smldsB64dBlock(const char *in, uint32_t n, uint8_t *out);
uint32_t smlQpeEncodeBlock(const uint8_t *in, uint32_t n, char *out, int headerMode);
uint32_t smlQpdBlock(const char *in, uint32_t n, uint8_t *out, int headerMode);
uint32_t smlKceBlock(const uint8_t *in, uint32_t n, char *out);

// Stream writers the codec holds: they allocate and release their work
// buffers and write nothing (attachments are composed with empty contents).
int32_t smldsEmailApplyEncoderStream(const char *method, int fd, char *output);

void smldsEmailFreeMailData(tMailData *mail);
