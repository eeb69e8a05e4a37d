// The values the router's own AT commands answer with: the system
// properties and files they read, the version texts, the battery answer and
// the connection information record.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#include <string>

// What the version texts are made of: the PDA and phone versions (empty
// when unset) and the first lines of the CSC and contents files (present
// when the file opens).
struct QlVersionInputs {
  std::string pda;
  std::string phone;
  bool hasCsc = false;
  std::string csc;
  bool hasContents = false;
  std::string contents;
};

QlVersionInputs ql_read_version_inputs();
// The PDA version with an "X" before its last 5 characters; empty for 5
// characters or fewer.
std::string ql_pda_x(const std::string &pda);
// The version text by the table of the four inputs (`hid` picks the
// HIDSWVER form, which differs only without a CSC file).
std::string ql_version_text(const QlVersionInputs &in, bool hid);

// Append the texts to `out`.
void ql_build_swver(std::string &out);
// The first line of "/system/.configure.txt" when that file exists, else
// the table's HIDSWVER form.
void ql_build_hidswver(std::string &out);
// The information record after "+DEVCONINFO: ", "BUSY" without a phone
// version.
void ql_build_devconinfo(std::string &out);
void ql_at_batgetlevel(std::string &out);
// The battery answer for the bytes read from the capacity file (n < 0: the
// file could not be read).
std::string ql_battery_answer(const char *text, ssize_t n);

// The property readers; each gives its default when the property is unset.
std::string ql_get_model();
// `unset` differs by command: the line-framed zeros for CGSN/GSN, a blank
// for IMEINUM and the record.
std::string ql_get_imei(const char *unset);
std::string ql_get_product_code();
std::string ql_get_support_rvu();
std::string ql_get_msisdn();

// The first line of a fixed-path file, at most `max` bytes read; false when
// the file cannot be opened.
bool ql_read_first_line(const char *fixed_path, size_t max, std::string *line);
