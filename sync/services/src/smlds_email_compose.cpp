// The MIME codec's composer: a mail record to a MIME text (headers with
// encoded words folded at 76 columns, the body part, empty attachment parts).
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "smlds_email_mime.h"
#include "tnc_log.h"
#include "tnc_mem.h"

namespace {

// Turns a mail record into one MIME text in two passes of the same composition.
// smldsEmailComposeBody prepares a working copy, calls mcreate without an output to learn the
// size, then allocates and calls it again to fill the block. Each pass has smldsEmailFindTypes
// fill the file-level part lists, which mcreate reads and clears before it returns. Header texts
// go through writeHeader for encoding and folding, the body through encodeBody. Since the lists
// are shared, two compositions must not overlap.
constexpr size_t kLineMax = 76;
constexpr size_t kWrapBelow = 127;
// 25 digits and the 9 characters of the tail make 34 in every boundary, so the measuring and the
// writing pass agree in length although they draw different digits.
constexpr size_t kBoundaryRandom = 25;
const char kBoundaryTail[] = "_++======";
// Bytes of one encoded word's text, so that "=?iso-8859-1?B?...?=" stays
// within a line.
constexpr size_t kWordChunk = 42;

// The composition's parts: the body, then each attachment.
uint32_t numatts;
// The three lists run in parallel. Entry 0 describes the body and holds its charset here; later
// entries hold an attachment's path instead.
std::vector<std::string> charsetOrfilenames;
std::vector<std::string> types;
std::vector<std::string> encmethods;

// Zero means not yet seeded. The shifts and exclusive-ors never turn a non-zero state into zero,
// so seeding from clock and process happens at most once.
uint32_t g_random;

uint32_t nextRandom() {
  if (g_random == 0)
    g_random = static_cast<uint32_t>(time(nullptr)) ^ (static_cast<uint32_t>(getpid()) << 16) ^ 1u;
  g_random ^= g_random << 13;
  g_random ^= g_random >> 17;
  g_random ^= g_random << 5;
  return g_random;
}

const uint8_t *bytesOf(const std::string &s) {
  return reinterpret_cast<const uint8_t *>(s.data());
}

std::string base64(const std::string &in, bool lines) {
  // Room for the worst case: four characters per full group, 8 spare for a short last group, and
  // two for the break of each started line. The coder's return value then trims the string.
  std::string out(in.size() / 3 * 4 + 8 + (in.size() / 57 + 1) * 2, '\0');
  out.resize(smldsB64eBlock(bytesOf(in), static_cast<uint32_t>(in.size()), &out[0], lines));
  return out;
}

std::vector<std::string> split(const char *text, const char *separators) {
  std::vector<std::string> items;
  std::string item;
  for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (strchr(separators, *p) != nullptr) {
      // Empty items are dropped, so "a,,b" gives a and b, and a null text gives an empty list.
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += *p;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

const char *methodOf(const std::string &text) {
  return _smlCttypesFindEncodingMethod(bytesOf(text), static_cast<uint32_t>(text.size()));
}

// A word as it stands, or as encoded words of at most kWordChunk bytes each.
std::vector<std::string> headerWord(const std::string &word) {
  const char *method = methodOf(word);
  if (strcmp(method, "7bit") == 0) return {word};
  // The base64 text carries the word's own bytes, not the shifted seven-bit form of the body, so
  // the Korean case is labelled euc-kr.
  const char *charset = strcmp(method, "iso-2022-kr") == 0 ? "euc-kr" : "iso-8859-1";
  std::vector<std::string> pieces;
  // 42 bytes are a multiple of three, so only the last piece can need padding. They make 56
  // characters, 73 with the iso-8859-1 frame.
  for (size_t at = 0; at < word.size(); at += kWordChunk)
    pieces.push_back(std::string("=?") + charset + "?B?" +
                     base64(word.substr(at, kWordChunk), false) + "?=");
  return pieces;
}

// Writes one header line, or nothing at all for a null or empty text. Words between separators are
// encoded on their own and the separators are copied through, so addresses and commas keep their
// places.
void writeHeader(std::string &out, const char *name, const char *text, const char *separators) {
  if (text == nullptr || text[0] == '\0') return;
  out += name;
  size_t column = strlen(name);
  std::string word;
  auto flushWord = [&] {
    if (word.empty()) return;
    std::vector<std::string> pieces = headerWord(word);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        out += ' ';
        ++column;
      }
      // A full encoded word after "Subject: " would reach 9 + 73 = 82, so it moves to a new line
      // behind a tab. At column 1 the line is still empty, and folding again would only add a
      // blank line before an overlong word.
      if (column + pieces[i].size() > kLineMax && column > 1) {
        out += "\r\n\t";
        column = 1;
      }
      out += pieces[i];
      column += pieces[i].size();
    }
    word.clear();
  };
  for (const char *p = text; *p != '\0'; ++p) {
    if (strchr(separators, *p) != nullptr) {
      flushWord();
      out += *p;
      ++column;
    } else {
      word += *p;
    }
  }
  flushWord();
  out += "\r\n";
}

std::string encodeBody(const std::string &body, const std::string &method) {
  uint32_t n = static_cast<uint32_t>(body.size());
  if (method == "base64") return base64(body, true);
  std::string out;
  if (method == "quoted-printable") {
    // Worst case is every byte escaped to three characters: 25 escapes fill a line of 75, and each
    // line then costs three more for its soft break.
    out.resize(static_cast<size_t>(n) * 3 + (n / 25 + 1) * 3);
    out.resize(smlQpeEncodeBlock(bytesOf(body), n, &out[0], 0));
  } else if (method == "iso-2022-kr") {
    // At worst every byte brings a shift mark, which makes 2n; the designator takes six more and a
    // closing shift one.
    out.resize(static_cast<size_t>(n) * 2 + 8);
    out.resize(smlKceBlock(bytesOf(body), n, &out[0]));
  } else {
    out = body;
  }
  return out;
}

std::string chooseBoundary(const std::string &body) {
  static const char kDigits[] = "0123456789abcdef";
  for (;;) {
    std::string b;
    for (size_t i = 0; i < kBoundaryRandom; ++i) b += kDigits[nextRandom() & 15];
    b += kBoundaryTail;
    // A boundary line inside the body would end the part early, so digits are drawn again until
    // the body does not contain it.
    if (body.find("--" + b) == std::string::npos) return b;
  }
}

std::string lastComponent(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileNameWord(const std::string &name) {
  std::string out;
  for (const std::string &piece : headerWord(name)) out += (out.empty() ? "" : " ") + piece;
  return out;
}

void releaseTypes() {
  numatts = 0;
  charsetOrfilenames.clear();
  types.clear();
  encmethods.clear();
}

std::string wrapped(const char *text) {
  std::string t = text != nullptr ? text : "";
  // An empty text stays empty, so that writeHeader leaves the header out instead of writing "<>".
  // Texts of 127 characters or more go unbracketed.
  if (!t.empty() && t.size() < kWrapBelow) return "<" + t + ">";
  return t;
}

}  // namespace

void smldsEmailSeedBoundary(uint32_t seed) {
  // Seed 0 is replaced by 1, because nextRandom takes 0 as unseeded and would draw from the clock.
  // A fixed seed makes the boundaries repeatable.
  g_random = seed != 0 ? seed : 1;
}

// Rebuilds the part lists and returns the number of parts, the body included, so 1 means no
// attachment was usable. Files that cannot be opened are logged and get no entry.
int32_t smldsEmailFindTypes(const char *body, const char *attachments) {
  releaseTypes();
  std::string text = body != nullptr ? body : "";
  std::string method = methodOf(text);
  encmethods.push_back(method);
  charsetOrfilenames.push_back(method == "7bit" ? "us-ascii" : "iso-8859-1");
  types.push_back("text/plain");
  for (const std::string &path : split(attachments, " \t,")) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      tncLogPrint("Open failed on input file:%s in smldsEmailFindTypes", path.c_str());
      continue;
    }
    std::string m = _smlCttypesFindEncodingMethodOfFile(fd);
    close(fd);
    encmethods.push_back(m);
    charsetOrfilenames.push_back(path);
    types.push_back(_smlCttypesFindTypeForSuffix(path.c_str(), m.c_str()));
  }
  numatts = static_cast<uint32_t>(types.size());
  return static_cast<int32_t>(numatts);
}

int32_t smldsEmailApplyEncoderStream(const char *method, int fd, char *output) {
  (void)method;
  (void)fd;
  (void)output;
  // The stream coders allocate and release their work buffers and write
  // nothing: attachment contents stay empty.
  void *work = tncMemAlloc(4096);
  if (work == nullptr) {
    tncLogText("Insufficient memory available in smldsEmailApplyEncoderStream");
    return 0;
  }
  tncMemFree(work);
  return 0;
}

// Returns the length of the text, or -1 for a null record, and copies it when output is given. The
// caller must provide that many bytes; no terminator is written.
int32_t mcreate(const tMailData *mail, char *output) {
  if (mail == nullptr) return -1;
  std::string body = mail->bodyText != nullptr ? mail->bodyText : "";
  smldsEmailFindTypes(mail->bodyText, mail->attachments);
  std::string out;
  writeHeader(out, "To: ", mail->to, " \t,");
  writeHeader(out, "From: ", mail->from, " \t,");
  writeHeader(out, "Subject: ", mail->subject, " \t");
  writeHeader(out, "Reply-To: ", mail->replyTo, " \t,");
  writeHeader(out, "Cc: ", mail->cc, " \t,");
  writeHeader(out, "Bcc: ", mail->bcc, " \t,");
  writeHeader(out, "Date: ", mail->date, " \t,");
  out += "MIME-Version: 1.0\r\n";
  std::string boundary;
  // The body counts as a part, so more than one means attachments. A lone body gets no boundary,
  // and its type lines directly follow the mail headers.
  if (numatts > 1) {
    boundary = chooseBoundary(body);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary +
           "\r\n";
  }
  out += "Content-Type: " + types[0] + "; charset=" + charsetOrfilenames[0] + "\r\n";
  out += "Content-Transfer-Encoding: " + encmethods[0] + "\r\n\r\n";
  out += encodeBody(body, encmethods[0]);
  if (charsetOrfilenames[0] == "us-ascii" || charsetOrfilenames[0] == "iso-2022-kr") out += "\r\n";
  for (uint32_t i = 1; i < numatts; ++i) {
    const std::string &path = charsetOrfilenames[i];
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      tncLogPrint("open failed on input file:%s in mcreate", path.c_str());
      break;
    }
    std::string name = fileNameWord(lastComponent(path));
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: " + types[i] + "; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: " + encmethods[i] + "\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    smldsEmailApplyEncoderStream(encmethods[i].c_str(), fd, nullptr);
    close(fd);
    out += "\r\n";
  }
  if (numatts > 1) out += "\r\n--" + boundary + "--\r\n";
  releaseTypes();
  if (output != nullptr) memcpy(output, out.data(), out.size());
  return static_cast<int32_t>(out.size());
}

// Returns the length with *output owned by the caller, -3 when there is no recipient and -1 for a
// null record or a failed allocation.
int32_t smldsEmailComposeBody(const tMailData *mail, char **output) {
  if (mail == nullptr) return -1;
  if (mail->to == nullptr || mail->to[0] == '\0') return -3;
  // The composition works on a copy: the record keeps its own texts.
  tMailData work = *mail;
  std::vector<std::string> kept;
  for (const std::string &path : split(mail->attachments, ",")) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      tncLogPrint("attach file not found. [%s]", path.c_str());
      continue;
    }
    close(fd);
    kept.push_back(path);
  }
  std::string attachments;
  for (const std::string &p : kept) attachments += (attachments.empty() ? "" : ",") + p;
  std::string from = wrapped(mail->from), to = wrapped(mail->to), cc = wrapped(mail->cc),
              bcc = wrapped(mail->bcc);
  // The copied record points into the local strings, which therefore have to outlive both mcreate
  // calls and stay unchanged between them. The casts only fit the field type, since mcreate reads
  // through a const record.
  work.attachments = const_cast<char *>(attachments.c_str());
  work.from = const_cast<char *>(from.c_str());
  work.to = const_cast<char *>(to.c_str());
  work.cc = const_cast<char *>(cc.c_str());
  work.bcc = const_cast<char *>(bcc.c_str());
  int32_t n = mcreate(&work, nullptr);
  auto *text = static_cast<char *>(tncMemAlloc(static_cast<uint32_t>(n) + 1));
  if (text == nullptr) {
    tncLogText("Insufficient memory available in mcreate");
    return -1;
  }
  int32_t written = mcreate(&work, text);
  if (written != n) {  // cannot happen: both passes write the same parts
    tncMemFree(text);
    return -1;
  }
  if (output != nullptr) {
    *output = text;
  } else {
    tncMemFree(text);
  }
  return n;
}
