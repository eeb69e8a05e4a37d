// The values the local AT commands answer with: properties, files and the battery level.
#include "ql_local_values.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "cutils/properties.h"
#include "handset/settings.h"

namespace {

constexpr char kCscFile[] = "/system/CSCVersion.txt";
constexpr char kContentsFile[] = "/system/CONTENTS_HVN.txt";
constexpr char kConfigureFile[] = "/system/.configure.txt";
constexpr char kCapacityFile[] = "/sys/class/power_supply/battery/capacity";

// A property's value, or `unset` when it is missing or empty.
std::string prop(const char *key, const char *unset) {
  char value[PROP_VALUE_MAX];
  int n = property_get(key, value, "");
  // A length of zero covers both a missing and an empty property, so callers cannot tell the two
  // apart.
  if (n <= 0) return unset;
  return std::string(value, static_cast<size_t>(n));
}

// Reads at most `max` bytes of a fixed-path file; -1 when it cannot be
// opened or read.
ssize_t read_file(const char *fixed_path, char *buf, size_t max) {
  int fd = open(handset::path(fixed_path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n;
  do {
    // One read is the whole result: a longer file is cut at max bytes, and just an interrupted
    // read is repeated.
    n = read(fd, buf, max);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n;
}

// The version table, one pattern per cell: P, S, H and T stand for the four
// inputs, X for PX and Y for PXX; '/' is itself. Rows: CSC and contents
// file present, CSC only, contents only, neither. Columns: both versions,
// PDA only, phone only, neither.
struct VersionCell {
  const char *swver;
  const char *hidswver;
};
// The two texts of a cell differ in just two places, contents file without CSC file and a PDA
// version set, where SWVER takes Y and HIDSWVER takes X. Missing inputs keep their slashes, so the
// number of fields stays the same.
constexpr VersionCell kVersionTable[4][4] = {
    {{"P/S/H/T", "P/S/H/T"}, {"P/S//T", "P/S//T"}, {"/S/H/T", "/S/H/T"}, {"/S/T", "/S/T"}},
    {{"P/S/H/P", "P/S/H/P"}, {"P/S//P", "P/S//P"}, {"/S/H/", "/S/H/"}, {"/S//", "/S//"}},
    {{"P/Y/H/T", "P/X/H/T"}, {"P/Y//T", "P/X//T"}, {"//H/T", "//H/T"}, {"///T", "///T"}},
    {{"P/X/H/P", "P/X/H/P"}, {"P/X//P", "P/X//P"}, {"//H/", "//H/"}, {"///", "///"}},
};

// Up to 4 characters after the first '.'; false when there is no '.'.
bool after_dot(const std::string &v, std::string *s) {
  // "AB.CDEFGH" gives "CDEF". A dot at the very end still returns true, with an empty text.
  size_t dot = v.find('.');
  if (dot == std::string::npos) return false;
  *s = v.substr(dot + 1, 4);
  return true;
}

struct BatteryLevel {
  char level;
  const char *millivolts;
};

// Chooses by the number of bytes read, where a trailing newline counts: "7\n" is 2 bytes and gives
// level 1, "57\n" is 3 bytes and gives level 4 with 3900. Each test checks n before touching t,
// because after a failed read the buffer holds nothing.
BatteryLevel battery_level(const char *t, ssize_t n) {
  // Any 4-byte content counts as full, as "100\n" does; the digits are not checked.
  if (n == 4) return {'6', "4210"};
  if (n == 2 && t[0] >= '0' && t[0] <= '4') return {'0', "3600"};
  if (n == 2 && t[0] >= '5' && t[0] <= '9') return {'1', "3640"};
  if (n == 3 && t[0] == '1' && t[1] >= '0' && t[1] <= '4') return {'1', "3640"};
  if (n == 3 && t[0] == '1' && t[1] >= '5' && t[1] <= '9') return {'3', "4199"};
  // Leaves out the lengths and first digits handled above, so the switch sees the tens digit of a
  // two-digit level with its newline.
  if (n >= 1 && n != 2 && !(n == 3 && t[0] == '1')) {
    switch (t[0]) {
      case '1':
      case '2':
        return {'2', "3700"};
      case '3':
      case '4':
        return {'3', "3800"};
      case '5':
      case '6':
        return {'4', "3900"};
      case '7':
      case '8':
        return {'5', "4020"};
      case '9':
        return {'6', "4150"};
      default:
        break;
    }
  }
  // The answer for a failed or empty read and for text that does not start with a fitting digit.
  return {'3', "4199"};
}

}  // namespace

bool ql_read_first_line(const char *fixed_path, size_t max, std::string *line) {
  std::string buf(max, '\0');
  ssize_t n = read_file(fixed_path, buf.data(), max);
  // On failure the caller's line is left as it was. An empty file is a success with an empty line.
  if (n < 0) return false;
  buf.resize(static_cast<size_t>(n));
  // The line as a text: it ends at its newline or at a zero byte.
  size_t end = buf.find_first_of(std::string("\n\0", 2));
  if (end != std::string::npos) buf.resize(end);
  *line = std::move(buf);
  return true;
}

QlVersionInputs ql_read_version_inputs() {
  QlVersionInputs in;
  in.pda = prop("ro.build.PDA", "");
  in.phone = prop("ril.sw_ver", "");
  // The flags record that the file could be read, not that it held text: an empty CSC file still
  // selects a "CSC present" row and fills its field with nothing.
  in.hasCsc = ql_read_first_line(kCscFile, 100, &in.csc);
  in.hasContents = ql_read_first_line(kContentsFile, 256, &in.contents);
  return in;
}

std::string ql_pda_x(const std::string &pda) {
  // With 5 characters or fewer there is nothing to put before the X. "ABC12345" becomes
  // "ABCX12345".
  if (pda.size() <= 5) return "";
  return pda.substr(0, pda.size() - 5) + "X" + pda.substr(pda.size() - 5);
}

// Picks a cell by which inputs exist, then expands its pattern letter by letter. With PDA
// "ABC12345", phone "PH", contents "T1" and no CSC file, row 2 and column 0 give
// "ABC12345/ABCX12345X/PH/T1", or "ABC12345/ABCX12345/PH/T1" when hid is set.
std::string ql_version_text(const QlVersionInputs &in, bool hid) {
  int row = in.hasCsc ? (in.hasContents ? 0 : 1) : (in.hasContents ? 2 : 3);
  bool p = !in.pda.empty(), h = !in.phone.empty();
  int col = p ? (h ? 0 : 1) : (h ? 2 : 3);
  const VersionCell &cell = kVersionTable[row][col];
  std::string x = ql_pda_x(in.pda);
  std::string out;
  for (const char *c = hid ? cell.hidswver : cell.swver; *c; ++c) {
    switch (*c) {
      case 'P':
        out += in.pda;
        break;
      case 'S':
        out += in.csc;
        break;
      case 'H':
        out += in.phone;
        break;
      case 'T':
        out += in.contents;
        break;
      case 'X':
        out += x;
        break;
      case 'Y':
        out += x + "X";
        break;
      default:
        out += *c;
        break;
    }
  }
  return out;
}

void ql_build_swver(std::string &out) {
  out += ql_version_text(ql_read_version_inputs(), false);
}

void ql_build_hidswver(std::string &out) {
  std::string line;
  // A readable file wins even when its first line is empty; the table is used just when the read
  // fails.
  if (ql_read_first_line(kConfigureFile, 256, &line))
    out += line;
  else
    out += ql_version_text(ql_read_version_inputs(), true);
}

std::string ql_get_model() {
  return prop("ro.product.model", "\r\nKM-V2741\r\n");
}

std::string ql_get_imei(const char *unset) {
  return prop("ril.IMEI", unset);
}

std::string ql_get_product_code() {
  // The text "Not Active" is treated like an unset property.
  std::string v = prop("ril.product_code", "XXXXXXXXXXXXXX");
  return v == "Not Active" ? "XXXXXXXXXXXXXX" : v;
}

std::string ql_get_support_rvu() {
  return prop("ro.build.SupportRVU", "TRUE");
}

std::string ql_get_msisdn() {
  return prop("gsm.sim.msisdn", " ");
}

void ql_build_devconinfo(std::string &out) {
  QlVersionInputs in = ql_read_version_inputs();
  // Without a phone version the record ends here, but the command handler still adds its closing
  // OK.
  if (in.phone.empty()) {
    out += "BUSY";
    return;
  }
  std::string model = ql_get_model();
  if (!model.empty()) out += "MN(" + model + ");";
  std::string s1, s2;
  bool has_b = after_dot(in.pda, &s1);
  bool has_c = after_dot(in.phone, &s2);
  std::string b = has_b ? model + s1 : "";
  std::string c = has_c ? model + s2 : "";
  // Both versions need a dot for this short form. Model "M", PDA "A.1234Z" and phone "B.5678" give
  // "VER(M1234/M1234/M5678/M1234);", and the HIDVER parts repeat the suffix, as in "M1234_1234".
  if (!b.empty() && !c.empty()) {
    out += "VER(" + b + "/" + b + "/" + c + "/" + b + ");";
    out += "HIDVER(" + b + "_" + s1 + "/" + b + "_" + s1 + "/" + c + "_" + s2 + "/" + b + "_" + s1 +
           ");";
  } else {
    out += "VER(";
    // The builders append straight to out, so each must be called between its opening and closing
    // text. Each reads the version inputs afresh.
    ql_build_swver(out);
    out += ");HIDVER(";
    ql_build_hidswver(out);
    out += ");";
  }
  out += "PRD(" + ql_get_product_code() + ");";
  out += "SN();IMEI(" + ql_get_imei(" ") + ");";
  out += "PN(" + ql_get_msisdn() + ");";
  out += "CON(AT,UMS);LOCK(FALSE);SDP(CACHE)\r\n#OK#\r\n";
}

std::string ql_battery_answer(const char *text, ssize_t n) {
  BatteryLevel l = battery_level(text, n);
  std::string a = "\r\nBATGETLEVEL=3 VOLT=4199mV\r\n";
  // Overwrites the template in place: index 14 is the level digit and 21 to 24 are the voltage, so
  // each millivolts text must be exactly 4 digits. "57\n" gives "BATGETLEVEL=4 VOLT=3900mV".
  a[14] = l.level;
  memcpy(&a[21], l.millivolts, 4);
  return a;
}

void ql_at_batgetlevel(std::string &out) {
  char buf[100];
  ssize_t n = read_file(kCapacityFile, buf, sizeof buf);
  // A failed read passes n as -1 and still yields an answer, the default one.
  out += ql_battery_answer(buf, n);
}
