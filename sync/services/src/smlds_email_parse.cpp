// The MIME codec's reader: headers (folded lines, encoded words), the tree of
// parts between boundaries, and the mail record with its decoded first part.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "smlds_email_mime.h"
#include "tnc_log.h"
#include "tnc_mem.h"
#include "tnc_str.h"

namespace {

// Parse position in the message being read, and its length.
uint32_t offset;
// smldsEmailParseMime sets both values, and the readers below move the position as they go. They
// belong to one message at a time, so a parse must end before the next begins.
uint32_t length;

bool at(const char *message, const char *text) {
  size_t n = strlen(text);
  // The length test comes first, so memcmp does not read past the end of the message.
  return offset + n <= length && memcmp(message + offset, text, n) == 0;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Decodes "=?charset?B|Q?text?=" at `p` (inside [p, end)); the bytes go to
// `out`, the result is the end of the word, or NULL when it is not one.
const char *encodedWord(const char *p, const char *end, std::string &out) {
  if (end - p < 8 || p[0] != '=' || p[1] != '?') return nullptr;
  const char *q1 = static_cast<const char *>(memchr(p + 2, '?', static_cast<size_t>(end - p - 2)));
  // The bound makes q1[1], the method letter, and q1[2], the question mark after it, readable.
  if (q1 == nullptr || q1 + 3 >= end || q1[2] != '?') return nullptr;
  char method = q1[1];
  if (method != 'B' && method != 'b' && method != 'Q' && method != 'q') return nullptr;
  const char *text = q1 + 3;
  const char *close = nullptr;
  for (const char *s = text; s + 1 < end; ++s) {
    if (s[0] == '?' && s[1] == '=') {
      close = s;
      break;
    }
    // A blank ends the attempt, and the caller then takes the characters as plain text.
    if (isBlank(*s)) return nullptr;
  }
  if (close == nullptr) return nullptr;
  uint32_t n = static_cast<uint32_t>(close - text);
  std::string decoded(n + 3, '\0');
  // The last argument of smlQpdBlock is 1 for header words, while decodeBody passes 0 for bodies.
  // Only the w bytes reported by the decoder are appended.
  uint32_t w = (method == 'B' || method == 'b')
                   ? smldsB64dBlock(text, n, reinterpret_cast<uint8_t *>(&decoded[0]))
                   : smlQpdBlock(text, n, reinterpret_cast<uint8_t *>(&decoded[0]), 1);
  out.append(decoded, 0, w);
  return close + 2;
}

// Reads one header value into a new text held by *field (any old one freed).
void readValue(char **field, const char *message) {
  char *value = static_cast<char *>(tncMemAlloc(SMLDS_EMAIL_VALUE_MAX + 1));
  if (value == nullptr) {
    // The value is skipped all the same.
    char scratch[SMLDS_EMAIL_VALUE_MAX + 1];
    smldsEmailDecodeBuffer(scratch, message);
    return;
  }
  smldsEmailDecodeBuffer(value, message);
  // The old text goes only once the new one is complete. When a header is repeated, the last value
  // stays.
  tncMemFree(*field);
  *field = value;
}

// The name includes the colon and the blank, and at() compares it byte by byte. That is why
// Content-Type is listed in two spellings.
struct Header {
  const char *name;
  size_t field;  // offsetof in part_msg
};

const Header kPartHeaders[] = {
    {"Content-Type: ", offsetof(part_msg, content_type)},
    {"Content-type: ", offsetof(part_msg, content_type)},
    {"Content-Transfer-Encoding: ", offsetof(part_msg, content_transfer_encoding)},
    {"Content-Disposition: ", offsetof(part_msg, content_disposition)},
};

// The offset must be that of a char * member, since the result is read, freed and assigned as one.
char **partField(part_msg *part, size_t field) {
  return reinterpret_cast<char **>(reinterpret_cast<uint8_t *>(part) + field);
}

bool lineStart(const char *message) {
  return offset == 0 || message[offset - 1] == '\n';
}

// Body of a part: from `start` to the CR LF before the boundary at `end`.
uint32_t bodyLength(const char *message, uint32_t start, uint32_t end) {
  // The line break before a boundary belongs to the boundary. A body from 100 to a boundary at
  // 150, with CR LF at 148, has 48 bytes.
  if (end >= start + 2 && message[end - 2] == '\r' && message[end - 1] == '\n') end -= 2;
  return end > start ? end - start : 0;
}

int32_t makeTree(part_msg *parent, const char *message, int32_t depth);

// Moves `offset` to the next occurrence of `boundary`, or to the end.
bool toBoundary(const char *message, const char *boundary) {
  // A boundary right at the current position counts as found, with index 0. Callers looking for
  // the next one must first have moved past the last.
  int32_t at = smldsEmailIndexOf(message + offset, boundary);
  if (at < 0) {
    offset = length;
    return false;
  }
  offset += static_cast<uint32_t>(at);
  return true;
}

// Expects the position at the parent's boundary and handles one part per round, chaining the parts
// as siblings below the parent. It returns 0 for too deep a nesting, for lack of memory or for
// headers without an end, and the nodes made so far stay linked for the caller to release.
int32_t makeTree(part_msg *parent, const char *message, int32_t depth) {
  tncLogText("smldsEmailMakeTree Entered.");
  // The outermost level is 1. A tree nested beyond the limit fails as a whole, because every level
  // passes the 0 upwards.
  if (depth > SMLDS_EMAIL_MAX_DEPTH) return 0;
  uint32_t blen = static_cast<uint32_t>(strlen(parent->boundary));
  part_msg *last = nullptr;
  while (offset < length && at(message, parent->boundary)) {
    offset += blen;
    // Two more dashes mark the closing boundary. The position stays in front of them, and the
    // enclosing level searches on from there for its own boundary.
    if (at(message, "--")) return 1;
    part_msg *node = smldsEmailCreatePartMsgNode();
    if (node == nullptr) return 0;
    // The node is linked before anything else can fail, so releasing the root also reaches a part
    // that was only half read.
    if (last == nullptr) {
      parent->child = node;
    } else {
      last->sibling = node;
    }
    last = node;
    while (offset < length && isBlank(message[offset])) ++offset;  // transport padding
    if (at(message, "\r\n")) {
      offset += 2;
    } else if (at(message, "\r") || at(message, "\n")) {
      offset += 1;
    }
    if (smldsEmailParseHeader(node, message) != 1) return 0;
    // The header reader has just passed the blank line, so this is the first byte of the body.
    node->offset = offset;
    const char *type = node->content_type != nullptr ? node->content_type : "";
    if (strstr(type, "multipart") == nullptr) {
      tncLogText(" not MULTIPART");
      node->charset = smldsEmailGetParamValue(type, "charset");
      // The name in the content type goes first; the file name in the disposition is used only
      // when that is missing.
      node->filename = smldsEmailGetParamValue(type, "name");
      if (node->filename == nullptr && node->content_disposition != nullptr)
        node->filename = smldsEmailGetParamValue(node->content_disposition, "filename");
    } else {
      tncLogText(" MULTIPART");
      node->boundary = smldsEmailGetBoundary(type, "boundary");
      if (node->boundary != nullptr) {
        // Skips any text before the first inner boundary. If there is no such boundary the
        // position moves to the end, and the call below returns 1 without adding a child.
        toBoundary(message, node->boundary);
        if (makeTree(node, message, depth + 1) != 1) return 0;
      }
    }
    uint32_t end = offset;
    // The search goes on from the body's start or, after a nested tree, from where that tree
    // stopped.
    bool found = toBoundary(message, parent->boundary);
    end = found ? offset : length;
    // The offset was stored before any nested tree was read, so the length of a multipart node
    // covers all its inner parts.
    node->length = bodyLength(message, node->offset, end);
    tncLogText(" Create Tree");
    // Without a further boundary the last part runs to the end of the message, and the tree still
    // counts as read.
    if (!found) return 1;
  }
  return 1;
}

// Decodes a part's body by its transfer encoding into a new block.
void decodeBody(const part_msg *part, const char *message, char **out, uint32_t *outLength) {
  const char *cte =
      part->content_transfer_encoding != nullptr ? part->content_transfer_encoding : "";
  const char *body = message + part->offset;
  uint32_t n = part->length;
  // The spare bytes leave room for the NUL after w bytes, also when the body is copied unchanged
  // and w equals n.
  auto *decoded = static_cast<char *>(tncMemAlloc(n + 4));
  // The outputs stay untouched here; smldsEmailParseMime has already set them to null and 0.
  if (decoded == nullptr) return;
  uint32_t w;
  if (tncStrIStr(cte, "base64") != nullptr && cte[0] != '\0') {
    w = smldsB64dBlock(body, n, reinterpret_cast<uint8_t *>(decoded));
  } else if (tncStrIStr(cte, "quoted-printable") != nullptr && cte[0] != '\0') {
    w = smlQpdBlock(body, n, reinterpret_cast<uint8_t *>(decoded), 0);
  } else {
    // Any other encoding, or none, is taken as plain bytes.
    memcpy(decoded, body, n);
    w = n;
  }
  decoded[w] = '\0';
  *out = decoded;
  *outLength = w;
}

}  // namespace

// Null arguments give the same -1 as a pattern that does not occur. The index counts from `text`,
// not from the start of the message.
int32_t smldsEmailIndexOf(const char *text, const char *pattern) {
  if (text == nullptr || pattern == nullptr) return -1;
  const char *p = strstr(text, pattern);
  return p == nullptr ? -1 : static_cast<int32_t>(p - text);
}

// The readers depend on zeroed memory from tncMemAlloc: they test the text pointers for null and
// free the old value before storing a new one.
part_msg *smldsEmailCreatePartMsgNode() {
  return static_cast<part_msg *>(tncMemAlloc(sizeof(part_msg)));
}

// Recursion follows children while the loop follows siblings, so the stack grows with nesting and
// not with the number of parts. The pointer that led to the node is not cleared; the caller has to
// do that.
void smldsEmailReleasePartMsgNode(part_msg *node) {
  while (node != nullptr) {
    smldsEmailReleasePartMsgNode(node->child);
    part_msg *next = node->sibling;
    tncMemFree(node->content_type);
    tncMemFree(node->content_transfer_encoding);
    tncMemFree(node->content_disposition);
    tncMemFree(node->boundary);
    tncMemFree(node->filename);
    tncMemFree(node->charset);
    tncMemFree(node);
    node = next;
  }
}

void smldsEmailPrintTree(const part_msg *node, int32_t depth) {
  for (; node != nullptr; node = node->sibling) {
    // The width argument indents by two blanks per level, so depth 2 prints four. Missing texts
    // are printed as empty ones.
    tncLogPrint("%*s[%s] cte[%s] charset[%s] filename[%s] offset[%u] length[%u]", depth * 2, "",
                node->content_type ? node->content_type : "",
                node->content_transfer_encoding ? node->content_transfer_encoding : "",
                node->charset ? node->charset : "", node->filename ? node->filename : "",
                node->offset, node->length);
    smldsEmailPrintTree(node->child, depth + 1);
  }
}

// For the header text/plain; charset="utf-8" and the name charset this returns utf-8 without the
// quotes, in a new block that the caller frees. The name is matched with its exact case.
char *smldsEmailGetParamValue(const char *header, const char *name) {
  if (header == nullptr || name == nullptr) return nullptr;
  size_t n = strlen(name);
  // The name as a parameter: after ';' or a blank, followed by '='.
  for (const char *p = header; (p = strstr(p, name)) != nullptr; p += n) {
    bool start = p == header || p[-1] == ';' || isBlank(p[-1]);
    // Asking for "name" passes over "filename=", where the match follows a letter, and the search
    // goes on behind it.
    if (!start || p[n] != '=') continue;
    const char *v = p + n + 1;
    const char *end;
    // A quoted value may contain blanks and semicolons. Without a closing quote it runs to the end
    // of the header.
    if (*v == '"') {
      ++v;
      end = strchr(v, '"');
      if (end == nullptr) end = v + strlen(v);
    } else {
      end = v;
      while (*end != '\0' && !isBlank(*end) && *end != ';') ++end;
    }
    // The extra byte is the terminating NUL; it is not written below and relies on zeroed memory
    // from tncMemAlloc.
    auto *value = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(end - v) + 1));
    if (value == nullptr) {
      tncLogText("Insufficient memory in smldsEmailGetParamValue:value");
      return nullptr;
    }
    memcpy(value, v, static_cast<size_t>(end - v));
    return value;
  }
  tncLogText("  smldsEmailIndexOf returns -1!!");
  return nullptr;
}

// Returns the delimiter as it stands in the message, so boundary=abc gives "--abc". Parts can then
// be found by comparing this text directly.
char *smldsEmailGetBoundary(const char *header, const char *name) {
  char *value = smldsEmailGetParamValue(header, name);
  if (value == nullptr) return nullptr;
  uint32_t n = tncStrLen(value);
  // Three more bytes: two for the dashes and one for the NUL.
  auto *boundary = static_cast<char *>(tncMemAlloc(n + 3));
  if (boundary == nullptr) {
    tncLogText("Insufficient memory in smldsEmailGetBoundary:value");
    tncMemFree(value);
    return nullptr;
  }
  boundary[0] = '-';
  boundary[1] = '-';
  memcpy(boundary + 2, value, n);
  tncMemFree(value);
  if (n == 0) {  // an empty boundary would match everywhere
    tncMemFree(boundary);
    return nullptr;
  }
  return boundary;
}

// Unfolds the value first and decodes its words afterwards, so a word is seen whole. `output` must
// hold SMLDS_EMAIL_VALUE_MAX + 1 bytes. The result counts the bytes consumed from the message, not
// those written. The position is left at the closing CR LF, which smldsEmailParseMime needs for
// finding the blank line.
uint32_t smldsEmailDecodeBuffer(char *output, const char *message) {
  uint32_t start = offset;
  // The unfolded value: up to a CR LF not followed by a blank or tab.
  std::string raw;
  while (offset < length) {
    char c = message[offset];
    if (c == '\r' && offset + 1 < length && message[offset + 1] == '\n') {
      if (offset + 2 < length && isBlank(message[offset + 2])) {
        // Only the CR LF is dropped and the blank after it stays, so "a", CR LF, " b" becomes "a
        // b".
        offset += 2;
        continue;
      }
      break;
    }
    raw += c;
    ++offset;
  }
  std::string value;
  // Blanks are held back until it is known what follows them: plain text, another encoded word or
  // the end.
  std::string pendingBlanks;
  bool afterWord = false;
  const char *p = raw.data();
  const char *end = p + raw.size();
  while (p < end) {
    std::string decoded;
    const char *next = encodedWord(p, end, decoded);
    if (next != nullptr) {
      if (!afterWord) value += pendingBlanks;  // blanks between two words are dropped
      pendingBlanks.clear();
      value += decoded;
      afterWord = true;
      p = next;
      continue;
    }
    if (isBlank(*p)) {
      pendingBlanks += *p++;
      continue;
    }
    // Plain text follows, so the blanks before it count, even those after an encoded word.
    value += pendingBlanks;
    pendingBlanks.clear();
    value += *p++;
    afterWord = false;
  }
  value += pendingBlanks;
  // Longer values are cut to the room the callers provide.
  if (value.size() > SMLDS_EMAIL_VALUE_MAX) value.resize(SMLDS_EMAIL_VALUE_MAX);
  memcpy(output, value.data(), value.size());
  output[value.size()] = '\0';
  tncLogPrint("smldsEmailDecodeBuffer : size=%d", static_cast<int>(value.size()));
  return offset - start;
}

// Reads the headers of one part into its node and leaves the position at the first body byte. It
// returns 0 when the message ends before the blank line.
int32_t smldsEmailParseHeader(part_msg *part, const char *message) {
  while (offset < length) {
    if (at(message, "\r\n")) {  // the blank line ending the headers
      offset += 2;
      return 1;
    }
    bool matched = false;
    for (const Header &h : kPartHeaders) {
      if (at(message, h.name)) {
        offset += static_cast<uint32_t>(strlen(h.name));
        readValue(partField(part, h.field), message);
        matched = true;
        break;
      }
    }
    if (!matched) {  // any other header: skipped with its folded lines
      char scratch[SMLDS_EMAIL_VALUE_MAX + 1];
      smldsEmailDecodeBuffer(scratch, message);
    }
    // The value reader stopped at this line break or at the end of the message. Stepping over it
    // puts the next round at a new header or at the blank line.
    if (at(message, "\r\n")) offset += 2;
  }
  return 0;
}

// The position must already be at the parent's boundary. Otherwise no part is read, and the result
// is still 1.
int32_t smldsEmailMakeTree(part_msg *parent, const char *message) {
  if (parent == nullptr || parent->boundary == nullptr || message == nullptr) return 0;
  return makeTree(parent, message, 1);
}

namespace {

struct MailHeader {
  const char *name;
  size_t field;  // offsetof in tMailData, or kNoField
};
// All bits set, a value that no member offset can have.
constexpr size_t kNoField = ~static_cast<size_t>(0);

const MailHeader kMailHeaders[] = {
    {"To: ", offsetof(tMailData, to)},
    {"Cc: ", offsetof(tMailData, cc)},
    {"Bcc: ", offsetof(tMailData, bcc)},
    {"From: ", offsetof(tMailData, from)},
    {"Date: ", offsetof(tMailData, date)},
    {"Subject: ", offsetof(tMailData, subject)},
    {"Reply-To: ", offsetof(tMailData, replyTo)},
    {"X-Priority: ", kNoField},
    {"MESSAGE_TYPE: ", kNoField},
};

char **mailField(tMailData *mail, size_t field) {
  return reinterpret_cast<char **>(reinterpret_cast<uint8_t *>(mail) + field);
}

// One header of the message at `offset`: 1 when it was read.
bool readMailHeader(tMailData *mail, const char *message) {
  for (const MailHeader &h : kMailHeaders) {
    if (!at(message, h.name)) continue;
    offset += static_cast<uint32_t>(strlen(h.name));
    if (h.field != kNoField) {
      readValue(mailField(mail, h.field), message);
      // The position is now at the CR LF behind the value, or at the end of the message.
      return true;
    }
    char value[SMLDS_EMAIL_VALUE_MAX + 1];
    smldsEmailDecodeBuffer(value, message);
    // The first letter tells the two rows without a field apart. A further such row would land in
    // the else branch unless its name began with X.
    if (h.name[0] == 'X') {
      // atoi stops at the first character that is no digit, so "1 (Highest)" gives 1; a text
      // without a leading number gives 0.
      mail->priority = atoi(value);
    } else {
      tncLogPrint("smldsEmailParseMime : MESSAGE_TYPE=%s", value);
      if (strcmp(value, "SMS") == 0) mail->messageType = 2;
    }
    return true;
  }
  for (const Header &h : kPartHeaders) {
    // Index 8 is the first letter after "Content-", here D for the disposition and T for the
    // others.
    if (h.name[8] == 'D' || !at(message, h.name)) continue;  // Disposition is a part header
    // The root exists only once a MIME header has been met. A null root later means a plain
    // message.
    if (mail->root == nullptr) mail->root = smldsEmailCreatePartMsgNode();
    if (mail->root == nullptr) return false;
    offset += static_cast<uint32_t>(strlen(h.name));
    readValue(partField(mail->root, h.field), message);
    return true;
  }
  return false;
}

}  // namespace

// Reads the headers, then the part tree, then the bodies. A null *mail gets a new record, and a
// given one is filled again. After a failure the record stays with the caller, who still has to
// free it.
int32_t smldsEmailParseMime(const char *message, tMailData **mail) {
  tncLogText("smldsEmailParseMime");
  if (message == nullptr || mail == nullptr) return SMLDS_EMAIL_PARSE_FAILED;
  if (*mail == nullptr) *mail = static_cast<tMailData *>(tncMemAlloc(sizeof(tMailData)));
  tMailData *m = *mail;
  if (m == nullptr) return SMLDS_EMAIL_PARSE_FAILED;
  // The default, set before the headers so that an X-Priority line can replace it.
  m->priority = 3;
  offset = 0;
  length = static_cast<uint32_t>(strlen(message));
  for (;;) {
    // The message ended without a blank line after its headers.
    if (offset >= length) {
      tncLogPrint(" offset[%d] >= length[%d] ", static_cast<int>(offset), static_cast<int>(length));
      return SMLDS_EMAIL_PARSE_FAILED;
    }
    // Header names count at the start of a line only ("In-Reply-To: " is
    // not a Reply-To).
    if (lineStart(message) && readMailHeader(m, message)) continue;
    // Each value ends in front of its CR LF, so the pair that closes the last header is still
    // complete here.
    if (at(message, "\r\n\r\n")) {
      offset += 4;
      break;
    }
    // Unknown headers are crossed byte by byte until the next line start or the blank line.
    ++offset;
  }
  part_msg *root = m->root;
  const part_msg *first = nullptr;
  if (root != nullptr) {
    tncLogText("smldsEmailParseMime : MIME");
    root->offset = offset;
    root->length = length - offset;
    const char *type = root->content_type != nullptr ? root->content_type : "";
    if (strstr(type, "multipart") == nullptr) {
      tncLogText("smldsEmailParseMime : not MULTIPART");
      root->charset = smldsEmailGetParamValue(type, "charset");
      // A message of a single part has no children; the root itself describes the body.
      first = root;
    } else {
      tncLogText("smldsEmailParseMime : MULTIPART");
      root->boundary = smldsEmailGetBoundary(type, "boundary");
      if (root->boundary != nullptr) {
        toBoundary(message, root->boundary);
        if (smldsEmailMakeTree(root, message) != 1) {
          smldsEmailReleasePartMsgNode(root);
          // Cleared because the tree is already released, and smldsEmailFreeMailData would
          // otherwise release it again.
          m->root = nullptr;
          return SMLDS_EMAIL_PARSE_FAILED;
        }
      }
      // Null when the boundary is missing or no part was found. Neither branch at the end then
      // applies, and the decoded body stays null.
      first = root->child;
    }
    smldsEmailPrintTree(root, 0);
  } else {
    tncLogText("smldsEmailParseMime : not MIME");
    m->bodyOffset = offset;
    m->bodyLength = length - offset;
  }
  // A record used before still holds the bodies of its last message.
  tncMemFree(m->decodedBody);
  m->decodedBody = nullptr;
  m->decodedBodyLength = 0;
  tncMemFree(m->secondPart);
  m->secondPart = nullptr;
  m->secondPartLength = 0;
  if (first != nullptr) {
    decodeBody(first, message, &m->decodedBody, &m->decodedBodyLength);
    const part_msg *second = first != root ? first->sibling : nullptr;
    if (second != nullptr) {
      // The second part is copied as it stands in the message, still in its transfer encoding.
      m->secondPart = static_cast<uint8_t *>(tncMemDup(message + second->offset, second->length));
      if (m->secondPart != nullptr) m->secondPartLength = second->length;
    }
  } else if (root == nullptr) {
    m->decodedBody = static_cast<char *>(tncMemAlloc(m->bodyLength + 1));
    if (m->decodedBody != nullptr) {
      memcpy(m->decodedBody, message + m->bodyOffset, m->bodyLength);
      m->decodedBodyLength = m->bodyLength;
    }
  }
  return SMLDS_EMAIL_PARSE_OK;
}

void smldsEmailFreeMailData(tMailData *mail) {
  if (mail == nullptr) return;
  // Every text the record owns must be listed here, or it would leak. The second part and the tree
  // follow separately, as they are not char * texts.
  char **texts[] = {&mail->from,        &mail->to,      &mail->cc,         &mail->bcc,
                    &mail->replyTo,     &mail->subject, &mail->bodyText,   &mail->attachName,
                    &mail->attachments, &mail->date,    &mail->decodedBody};
  for (char **t : texts) tncMemFree(*t);
  tncMemFree(mail->secondPart);
  smldsEmailReleasePartMsgNode(mail->root);
  tncMemFree(mail);
}
