// The router's own AT commands over whatever the PC sends and whatever the
// system's properties and files hold, and the radio's event payloads.
// Input: one selector byte, then fields of one length byte each: the line
// (or the event payload), the properties, the CSC, contents and configure
// files, the battery capacity and the Device profile document. A missing
// field is a missing file.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset/settings.h"
#include "ql_info.h"
#include "ql_modem.h"
#include "ql_prof.h"
#include "ql_usb_reader.h"
#include "ril_client.h"

namespace {

std::string g_root;
HRilClient g_ril;

const char *const kFiles[] = {"/props",
                              "/system/CSCVersion.txt",
                              "/system/CONTENTS_HVN.txt",
                              "/system/.configure.txt",
                              "/sys/class/power_supply/battery/capacity",
                              "/system/etc/pell/Device.xml"};

void put(const char *fixed, const std::string *content) {
  std::string p = g_root + fixed;
  if (!content) {
    unlink(p.c_str());
    return;
  }
  std::ofstream(p, std::ios::binary) << *content;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char tmpl[] = "/tmp/ql-local-fuzz-XXXXXX";
  g_root = mkdtemp(tmpl);
  for (const char *d : {"/system/etc/pell", "/sys/class/power_supply/battery", "/dev"})
    std::filesystem::create_directories(g_root + d);
  setenv("HANDSET_ROOT", g_root.c_str(), 1);
  setenv("HANDSET_PROPS", (g_root + "/props").c_str(), 1);
  setenv("HANDSET_QL_SYSTEM_RECORD", "/dev/null", 1);
  setenv("HANDSET_TIME_SCALE", "1000000", 1);
  setenv("HANDSET_LOG", "/dev/null", 1);
  ql_info.usbFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ql_info.usbOpen = QL_USB_OPEN;
  g_ril = OpenClient_RILD();
  Connect_RILD(g_ril);
  ql_info.rilClient = g_ril;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  uint8_t selector = data[0];
  std::vector<std::string> fields;
  size_t at = 1;
  while (at < size && fields.size() < 7) {
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    fields.emplace_back(reinterpret_cast<const char *>(data + at), n);
    at += n;
  }
  for (size_t i = 0; i < 6; ++i) put(kFiles[i], i + 1 < fields.size() ? &fields[i + 1] : nullptr);
  const std::string &line = fields[0];
  ril_standin_reset();
  memset(&gDevFileInfo, 0, sizeof gDevFileInfo);
  ql_info.state = QL_STATE_COMMAND;
  ql_info.dunFlag = selector & 0x30 ? 1 : 0;
  ql_info.dunCallState = 0;
  ql_info.psSuspended = 0;
  switch (selector % 4) {
    case 0: {
      if (line.empty() || line.size() > QL_LINE_BUFFER_SIZE) return 0;
      std::string chunk = line + '\0';
      ql_handle_chunk(reinterpret_cast<const uint8_t *>(chunk.data()), line.size());
      break;
    }
    case 1:
      ql_ril_dun_state_hdlr(g_ril, line.data(), line.size());
      break;
    case 2:
      ql_ril_line_state_hdlr(g_ril, line.data(), line.size());
      break;
    default:
      ql_ril_ps_status_hdlr(g_ril, line.data(), line.size());
      break;
  }
  if (ql_info.state != QL_STATE_COMMAND && ql_info.state != QL_STATE_MODEM &&
      ql_info.state != QL_STATE_PCSYNC)
    abort();
  return 0;
}
