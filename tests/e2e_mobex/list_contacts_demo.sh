#!/usr/bin/env bash
# The PC suite lists the phone's contacts and SMS over m-obex: the stand-in
# phone-data provider holds a small phone, kvdmobex and Quernlink run under a
# temporary root as this user, and pcsuite_client on the USB port's
# pseudo-terminal starts the session, fetches the contacts page by page and
# the SMS of every box, and disconnects.
# Usage: bash tests/e2e_mobex/list_contacts_demo.sh <build-dir> [pcsuite_client arguments...]
# (other arguments replace "--list-contacts --list-sms"; DEMO_PROVIDER_ARGS
# go to the provider, e.g. "--empty").
set -euo pipefail

build=${1:?usage: list_contacts_demo.sh <build-dir> [pcsuite_client arguments...]}
shift
client_args=("$@")
[ ${#client_args[@]} -gt 0 ] || client_args=(--list-contacts --list-sms)
find_bin() { find "$build" -type f -name "$1" -perm -u+x 2>/dev/null | head -n 1; }
agent=$(find_bin kvdmobex)
router=$(find_bin Quernlink)
provider=$(find_bin phonedata-provider)
client=$(find_bin pcsuite_client)
for b in "$agent" "$router" "$provider" "$client"; do
  [ -n "$b" ] || { echo "build first: kvdmobex, Quernlink, phonedata-provider, pcsuite_client" >&2; exit 1; }
done

root=$(mktemp -d /tmp/mobex-demo.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root/data" "$root/dev" "$root/proc" "$root/sys/devices/platform/android_usb" \
  "$root/sys/devices/platform/ltq_hsusb/gadget"
echo "composition product id = 689e" >"$root/sys/devices/platform/android_usb/composition"
echo -n USB_STATE_CONFIGURED >"$root/sys/devices/platform/ltq_hsusb/gadget/usb_state"
me=$(id -u)
export HANDSET_ROOT=$root HANDSET_PROPS=$root/props HANDSET_TIME_SCALE=10
export HANDSET_QL_SYSTEM_RECORD=$root/system.record HANDSET_QL_PRIVDROP=0
export HANDSET_QL_UID=$me HANDSET_QL_AGENT_UID=$me HANDSET_SYNC_ROUTER_USER=$me

"$provider" --port 0 ${DEMO_PROVIDER_ARGS:-} >"$root/provider.out" &
pids+=($!)
for _ in $(seq 1 500); do grep -q "provider on" "$root/provider.out" && break; sleep 0.01; done
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$root/provider.out")
echo "== phone-data provider on port $port"

HANDSET_PORT_1108=$port HANDSET_LOG=$root/kvdmobex.log "$agent" >/dev/null &
agent_pid=$!
pids+=($agent_pid)
# The router finds the agent by its process entry under the root.
ln -s "/proc/$agent_pid" "$root/proc/$agent_pid"
for _ in $(seq 1 500); do grep -q "task Start" "$root/kvdmobex.log" 2>/dev/null && break; sleep 0.01; done
echo "== kvdmobex running (pid $agent_pid), log in $root/kvdmobex.log"

# The PC suite links its pseudo-terminal at the USB port, then the router opens it.
"$client" /dev/ttyGS0 "${client_args[@]}" &
client_pid=$!
for _ in $(seq 1 500); do [ -e "$root/dev/ttyGS0" ] && break; sleep 0.01; done
"$router" 2>"$root/quernlink.log" &
pids+=($!)
echo "== Quernlink running; the PC suite runs: ${client_args[*]}"
status=0
wait "$client_pid" || status=$?
echo "== pcsuite_client ended with status $status"
exit "$status"
