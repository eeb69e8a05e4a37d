// The system the local commands are answered from, and what the PC sees
// for each command there, write by write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "router_env.h"

namespace {

using Writes = std::vector<std::string>;

// Sets up a small system tree and lists the exact bytes each local command must return from it.
// The property text, the files and the expected rows belong together: changing a value here
// changes the answers built from it. This version text, for example, joins the PDA version, the
// CSC file's line, the phone version and, as there is no contents file, the PDA version again.
const std::string kVersion = "ABCDE12345/CSC01/PH01/ABCDE12345";
// Ends with a newline so that tests can append lines; they expect the later value of a repeated
// key to win.
const std::string kProps =
    "ro.build.PDA=ABCDE12345\nril.sw_ver=PH01\nro.product.model=KM-T100\n"
    "ril.IMEI=350000000000017\nril.product_code=KMT100XXA\ngsm.sim.msisdn=+821099990000\n";

// A 300-byte document holding every byte value.
inline std::string device_document() {
  std::string d;
  // 7 shares no factor with 256, so the first 256 steps (3, 10, 17 and so on) give each byte value
  // once. Zero bytes and line ends are among them, which shows up code that treats the document as
  // text.
  for (int i = 0; i < 300; ++i) d.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  return d;
}

// Properties, the CSC file, a battery at 57 % and a 300-byte Device
// document; no contents or configure file.
inline void local_cmd_root(const TestRoot &root) {
  for (const char *d : {"/system/etc/pell", "/sys/class/power_supply/battery", "/sys/power"})
    std::filesystem::create_directories(root.path(d));
  root.write("/props", kProps);
  root.write("/system/CSCVersion.txt", "CSC01\n");
  root.write("/sys/class/power_supply/battery/capacity", "57\n");
  root.write("/system/etc/pell/Device.xml", device_document());
}

// One string for each write to the PC, in order; an empty list means that the command stays
// silent.
struct Row {
  const char *sent;
  Writes writes;
};

const std::string kOk = "\r\nOK\r\n";

// The final OK is a write of its own, so an answer and kOk must not be merged into one string. ATZ
// has no echo, and the two lines ending in 0x03 are dropped by the chunk handler before any
// command runs.
const std::vector<Row> kRows = {
    {"AT+SWVER\r", {"AT+SWVER\r\r\n+SWVER: " + kVersion, kOk}},
    {"AT+HIDSWVER\r", {"AT+HIDSWVER\r\r\n+HIDSWVER: " + kVersion, kOk}},
    {"AT+APPLIST\r",
     {"\r\n+APPLIST:0,1,1,0,1,0,1,0,1,0,0,0,0,0,0,1,0,1,1,1,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
      "0\r\n",
      kOk}},
    {"AT+BATGETLEVEL?\r", {"AT+BATGETLEVEL?\r\r\nBATGETLEVEL=4 VOLT=3900mV\r\n", kOk}},
    {"AT+PRODUCTCODE\r", {"AT+PRODUCTCODE\r\r\n+PRODUCTCODE: KMT100XXA", kOk}},
    {"AT+SUPPORTRVU\r", {"AT+SUPPORTRVU\r\r\n+SUPPORTRVU: TRUE", kOk}},
    {"AT+CGMM\r", {"AT+CGMM\rKM-T100", kOk}},
    {"AT+GMM\r", {"AT+GMM\rKM-T100", kOk}},
    {"AT+CGSN\r", {"AT+CGSN\r350000000000017", kOk}},
    {"AT+GSN\r", {"AT+GSN\r350000000000017", kOk}},
    {"AT+IMEINUM\r", {"AT+IMEINUM\r\r\n+IMEINUM: 350000000000017", kOk}},
    {"ATZ\r", {kOk}},
    {"AT+DEVCONINFO\r",
     {"AT+DEVCONINFO\r+DEVCONINFO: MN(KM-T100);VER(" + kVersion + ");HIDVER(" + kVersion +
          ");PRD(KMT100XXA);SN();IMEI(350000000000017);PN(+821099990000);CON(AT,UMS);LOCK(FALSE);"
          "SDP(CACHE)\r\n#OK#\r\n",
      kOk}},
    {"AT+PROF=?\r",
     {"AT+PROF=?\r+PROF:Device,Calendar,Contents,Phonebook,Memo,Message,Phonebook_com.android."
      "exchange,Phonebook_com.google\r\nOK\r\n",
      kOk}},
    {"AT+PROF=other\r", {"AT+PROF=other\r+PROF:", kOk}},
    {"AT+PROF=\r", {"AT+PROF=\r+PROF:", kOk}},
    {"AT+FOTALOC?\r", {"AT+FOTALOC?\r\r\n+FOTALOC:/Android/data/temp.fota.delta\r\n", kOk}},
    {"AT+FOTAREADY?\r", {"AT+FOTAREADY?\r\r\n+FOTAREADY:OKNOERASE\r\n", kOk}},
    {"at+swver\r\n", {"at+swver\r\n\r\n+SWVER: " + kVersion, kOk}},
    {"At+SwVer=whatever\r", {"At+SwVer=whatever\r\r\n+SWVER: " + kVersion, kOk}},
    {"AT+DEVCONINFO\x03", {}},
    {"AT+CGMM\x03", {}},
};

}  // namespace
