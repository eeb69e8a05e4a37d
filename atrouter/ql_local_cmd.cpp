// The router's own AT command service: the table of local commands and their replies.
#include "ql_local_cmd.h"

#include <string.h>

#include <string>

#include "ql_classifier.h"
#include "ql_local_values.h"
#include "ql_modem.h"
#include "ql_prof.h"
#include "ql_system.h"

namespace {

// How a command's answer stands to the echo of its line.
enum class Form {
  kEcho,     // the echo, the label and the value, then "\r\nOK\r\n"
  kReplace,  // the label in place of the echo, then "\r\nOK\r\n"
  kOkOnly,   // "\r\nOK\r\n" alone
  kSilent,   // the value's action, nothing written
};

using Value = void (*)(const char *line, std::string &out);

// One row of the command table. A null value means the label is the whole answer. Otherwise value
// gets the full line, so a command such as AT+PROF= can read what follows its prefix, and it
// appends to out.
struct LocalCommand {
  const char *prefix;
  Form form;
  const char *label;
  Value value;
};

void swver(const char *, std::string &out) {
  ql_build_swver(out);
}
void hidswver(const char *, std::string &out) {
  ql_build_hidswver(out);
}
void battery(const char *, std::string &out) {
  ql_at_batgetlevel(out);
}
void model(const char *, std::string &out) {
  out += ql_get_model();
}
void imei_framed(const char *, std::string &out) {
  out += ql_get_imei("\r\n000000000000000\r\n");
}
void imei_blank(const char *, std::string &out) {
  out += ql_get_imei(" ");
}
void product_code(const char *, std::string &out) {
  out += ql_get_product_code();
}
void support_rvu(const char *, std::string &out) {
  out += ql_get_support_rvu();
}
// Writes its own "+DEVCONINFO: " title, which is why its table row has an empty label.
void devconinfo(const char *, std::string &out) {
  ql_broadcast_pc_service(true);
  out += "+DEVCONINFO: ";
  ql_build_devconinfo(out);
}
void prof(const char *line, std::string &out) {
  ql_at_prof(line, out);
}
void download_reboot(const char *, std::string &) {
  ql_download_reboot();
}
void fota_reboot(const char *, std::string &) {
  ql_fota_reboot();
}

constexpr char kAppList[] =
    "\r\n+APPLIST:0,1,1,0,1,0,1,0,1,0,0,0,0,0,0,1,0,1,1,1,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
    "\r\n";

// The first matching row wins. No prefix here begins another, so the order is free now, but a
// shorter prefix added later must stand after the longer ones it begins. A closing '?' or '=' is
// part of the match: AT+RVU without its '?' is not a local command.
const LocalCommand kCommands[] = {
    {"AT+SWVER", Form::kEcho, "\r\n+SWVER: ", swver},
    {"AT+HIDSWVER", Form::kEcho, "\r\n+HIDSWVER: ", hidswver},
    {"AT+APPLIST", Form::kReplace, kAppList, nullptr},
    {"AT+BATGETLEVEL?", Form::kEcho, "", battery},
    {"AT+RVU?", Form::kSilent, "", download_reboot},
    {"AT+PRODUCTCODE", Form::kEcho, "\r\n+PRODUCTCODE: ", product_code},
    {"AT+SUPPORTRVU", Form::kEcho, "\r\n+SUPPORTRVU: ", support_rvu},
    {"AT+CGMM", Form::kEcho, "", model},
    {"AT+GMM", Form::kEcho, "", model},
    {"AT+CGSN", Form::kEcho, "", imei_framed},
    {"AT+GSN", Form::kEcho, "", imei_framed},
    {"AT+IMEINUM", Form::kEcho, "\r\n+IMEINUM: ", imei_blank},
    {"ATZ", Form::kOkOnly, "", nullptr},
    {"AT+DEVCONINFO", Form::kEcho, "", devconinfo},
    {"AT+PROF=", Form::kEcho, "", prof},
    {"AT+FOTALOC?", Form::kEcho, "\r\n+FOTALOC:/Android/data/temp.fota.delta\r\n", nullptr},
    {"AT+FOTAREADY?", Form::kEcho, "\r\n+FOTAREADY:OKNOERASE\r\n", nullptr},
    {"AT+FOTASTART", Form::kSilent, "", fota_reboot},
};
// A new row must change this number and the count given in the header.
static_assert(sizeof kCommands / sizeof kCommands[0] == 18);

const LocalCommand *find(const char *line) {
  size_t len = strlen(line);
  for (const LocalCommand &c : kCommands) {
    size_t n = strlen(c.prefix);
    // The length test keeps a line shorter than the prefix from matching. What follows the prefix
    // is not looked at: "at+cgmm" and "AT+CGMM=?" both find the AT+CGMM row.
    if (len >= n && ql_strncasecmp(line, c.prefix, static_cast<uint32_t>(n)) == 0) return &c;
  }
  return nullptr;
}

// The write's result is dropped, so a reply made while the USB port is closed is lost without a
// retry.
void write_text(const std::string &s) {
  ql_write_usb(reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

}  // namespace

bool ql_local_cmd_known(const char *line) {
  return find(line) != nullptr;
}

void ql_answer_unknown(const uint8_t *line, size_t n) {
  std::string reply(reinterpret_cast<const char *>(line),
                    strnlen(reinterpret_cast<const char *>(line), n));
  reply += "\r\nERROR\r\n";
  write_text(reply);
}

void ql_handle_local_at_cmd(char *line, int n) {
  if (n < 2) return;
  // The lookup measures the line with strlen, so it relies on the zero byte after the n bytes.
  const LocalCommand *c = find(line);
  if (!c) {
    ql_answer_unknown(reinterpret_cast<const uint8_t *>(line), static_cast<size_t>(n));
    return;
  }
  // The answer grows after the echo of the line's text.
  std::string reply;
  if (c->form == Form::kEcho) reply.assign(line, strnlen(line, static_cast<size_t>(n)));
  if (c->form != Form::kOkOnly) reply += c->label;
  // Runs before the silent check because for kSilent rows this call is the whole effect. For the
  // others it appends behind the echo and label already in reply.
  if (c->value) c->value(line, reply);
  if (c->form == Form::kSilent) return;
  // Empty for ATZ, which then gets the OK alone. The OK is a second write that takes the USB lock
  // anew.
  if (!reply.empty()) write_text(reply);
  write_text("\r\nOK\r\n");
}
