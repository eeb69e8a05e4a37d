// The e-mail adapter's helpers that nothing calls: the test mail record,
// the whole-file reader with its error texts and the indentation text.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "smlds_email_adapter.h"
#include "tnc_mem.h"
#include "tnc_str.h"

// Each text is a separate copy owned by the record, which smldsEmailFreeMailData releases. Members
// not set here rely on tncMemAlloc returning zeroed memory.
tMailData *smldsEmailAdapterMakeTestMail() {
  auto *mail = static_cast<tMailData *>(tncMemAlloc(sizeof(tMailData)));
  if (mail == nullptr) return nullptr;
  mail->to = tncStrDup("receiver@test.example");
  mail->cc = tncStrDup("copy@test.example");
  mail->bcc = tncStrDup("blind@test.example");
  mail->from = tncStrDup("sender@test.example");
  mail->replyTo = tncStrDup("reply@test.example");
  mail->date = tncStrDup("Tue, 2 Mar 2010 9:5:7 +0900");
  mail->subject = tncStrDup("test mail");
  mail->bodyText = tncStrDup("This is a test mail body.");
  mail->attachName = tncStrDup("photo.jpg");
  mail->attachments =
      tncStrDup("/sdcard/media/photo.jpg,/sdcard/media/sound.mp2,/sdcard/media/notes.txt");
  mail->priority = 3;
  return mail;
}

// The results are the indexes that smldsEmailReadFileError turns into texts. *out and *length are
// written only on success, and the block then belongs to the caller.
int32_t smldsEmailReadFile(const char *path, char **out, uint32_t *length) {
  if (path == nullptr || out == nullptr) return 1;
  FILE *f = fopen(path, "rb");
  if (f == nullptr) return errno == ENOENT ? 1 : 2;
  if (fseek(f, 0, SEEK_END) != 0) {
    fclose(f);
    return 4;
  }
  long size = ftell(f);
  // The upper bound keeps size + 1 within a signed 32-bit value: 0x7FFFFFFE gives 0x7FFFFFFF.
  if (size < 0 || size > 0x7FFFFFFE || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return 4;
  }
  auto *text = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(size) + 1));
  if (text == nullptr) {
    fclose(f);
    return 3;
  }
  size_t n = fread(text, 1, static_cast<size_t>(size), f);
  fclose(f);
  // A short read counts as a failure, so the caller never gets part of a file.
  if (n != static_cast<size_t>(size)) {
    tncMemFree(text);
    return 4;
  }
  *out = text;
  if (length != nullptr) *length = static_cast<uint32_t>(n);
  return 0;
}

const char *smldsEmailReadFileError(int32_t code) {
  static const char *const kTexts[] = {"no error", "no such file", "couldn't open file",
                                       "out of memory", "couldn't read file"};
  return code >= 0 && code <= 4 ? kTexts[code] : "unknown error";
}

// Gives two blanks per level by pointing into the tail of one shared buffer: n = 3 returns blanks
// + 994, which is six blanks before the NUL. Callers must not free it.
const char *smldsEmailIndent(int32_t n) {
  static char blanks[1001];
  // The last byte, blanks[1000], is never written and stays the terminating NUL of the static
  // array.
  if (blanks[0] == '\0') memset(blanks, ' ', 1000);
  if (n < 0) n = 0;
  if (n > 500) n = 500;
  return blanks + 1000 - 2 * n;
}
