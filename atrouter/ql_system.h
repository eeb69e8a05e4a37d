// The router's calls that change the whole system: the reboot into a
// service mode, the privilege drop and writes to kernel settings files.
// With the setting QL_SYSTEM_RECORD naming a file, each call is appended to
// that file as one line instead of being made ("reboot <arg>",
// "privilege_drop <uid> <caps>", "write <path> <text>"). Only a phone build
// (HANDSET_PHONE_BUILD) reboots; every other build records the reboot, to
// the console when no record file is set.
#pragma once

#include <stdint.h>
#include <sys/types.h>

// The user the router runs as after start-up (setting QL_UID, default the
// system user 1000), and the user the sync agent must run as (QL_AGENT_UID,
// default the same).
uid_t ql_router_uid();
uid_t ql_agent_uid();

// Capabilities kept across the user change: DAC_OVERRIDE, NET_ADMIN,
// NET_RAW, SYS_ADMIN, SYS_BOOT.
constexpr uint32_t QL_KEPT_CAPS = 0x603002;

// Returns only when the reboot failed or was recorded; true when recorded.
bool ql_system_reboot(const char *arg);
// Failures are not reported. Skipped when the setting QL_PRIVDROP is "0".
void ql_system_privilege_drop(uid_t uid, uint32_t caps);
// Writes `text` to the fixed path `path` under the system root; 0 when the
// whole text was written.
int ql_system_write_file(const char *path, const char *text);

// The service reboots of "AT+RVU?" and "AT+FOTASTART": they repeat the
// reboot until it happens, and return after one round when it is recorded.
void ql_download_reboot();
void ql_fota_reboot();
