// The MIME reader on any message, and the composer on what it read: every
// part stays inside the message, and a composed text reads back.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "smlds_email_mime.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Parses the input as a mail, checks every node's span against the text length and, if parsing
// succeeds with a non-empty `to`, composes the fields into a text that must parse again. checkTree
// loops over siblings and recurses into children; a null node ends both.
void checkTree(const part_msg *node, uint32_t size) {
  for (; node != nullptr; node = node->sibling) {
    // Testing the offset first keeps the subtraction from wrapping: with size 10 and offset 8, a
    // length of 3 exceeds the 2 left.
    if (node->offset > size || node->length > size - node->offset) abort();
    checkTree(node->child, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    setenv("HANDSET_LOG", "/dev/null", 1);
    tncLogSetConsole(-1);
    return true;
  }();
  (void)quiet;
  std::string message(reinterpret_cast<const char *>(data), size);
  // The parser sees a C string, so spans are bounded by the first zero byte, not by `size`.
  uint32_t n = static_cast<uint32_t>(strlen(message.c_str()));
  tMailData *mail = nullptr;
  int32_t rc = smldsEmailParseMime(message.c_str(), &mail);
  if (mail == nullptr) abort();
  checkTree(mail->root, n);
  if (rc == SMLDS_EMAIL_PARSE_OK && mail->to != nullptr && mail->to[0] != '\0') {
    // `out` borrows the strings of `mail`, which must therefore outlive the compose call; only
    // `mail` is freed.
    tMailData out = {};
    out.to = mail->to;
    out.from = mail->from;
    out.cc = mail->cc;
    out.subject = mail->subject;
    out.date = mail->date;
    out.bodyText = mail->decodedBody;
    char *text = nullptr;
    int32_t len = smldsEmailComposeBody(&out, &text);
    if (len < 0 || text == nullptr || strlen(text) != static_cast<size_t>(len)) abort();
    tMailData *back = nullptr;
    if (smldsEmailParseMime(text, &back) != SMLDS_EMAIL_PARSE_OK) abort();
    smldsEmailFreeMailData(back);
    tncMemFree(text);
  }
  smldsEmailFreeMailData(mail);
  return 0;
}
