// The router's one state record, shared by its threads, and its reset.
#include "ql_info.h"

QlInfo ql_info;

void ql_info_reset() {
  ql_info.state = QL_STATE_COMMAND;
  ql_info.usbOpen = 0;
  ql_info.usbFd = -1;
  ql_info.modemFd = -1;
  ql_info.dunFlag = 0;
  ql_info.dunCallState = 0;
  ql_info.psSuspended = 0;
}
