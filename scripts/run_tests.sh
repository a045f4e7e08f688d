#!/usr/bin/env bash
# ./qh test: set-up, build, then every test program through Wine on a private
# Xvfb with one persistent wineserver.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

qh_setup
qh_build
qh_wine_env
qh_start_xvfb 1280x1024x24
# Xvfb has no window manager: Wine would wait two seconds for one at every hidden
# window. Test windows are left unmanaged for the run, and the prefix restored.
unmanaged='HKCU\Software\Wine\X11 Driver'
start_session() {
  qh_start_wine_session
  wine reg add "$unmanaged" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
}
start_session
qh_on_exit "wine reg delete '$unmanaged' /v Managed /f </dev/null >/dev/null 2>&1"
# The scale test sets the screen's scale for the prefix and puts it back; a run
# ended in the middle of it must not leave the next run at another scale.
qh_on_exit "wine reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1"
# A test's scratch folder that holds a library its process still has loaded (the
# stand-in engine stays loaded until the process ends) cannot go with the test:
# whatever is left in the prefix's temporary folder goes after the run.
qh_on_exit "rm -rf '$WINEPREFIX'/drive_c/users/*/Temp/qhtest_*"
# A scratch folder on another volume lies in the host's memory file system, which
# every run on the machine shares: each is named after its run's prefix, and
# only this run's go.
qh_on_exit "rm -rf '/dev/shm/qhtest_$(basename "$WINEPREFIX")_'*"
cd "$QH_BUILD"

# The session's server, found by the prefix it serves.
session_server() {
  local p
  for p in $(pgrep -f '/wineserver' || true); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}

# Wine's server has been seen to end right at the start of a run on a new
# prefix, and on a loaded machine in the middle of one. Programs that were
# talking to it then wait for ever, and programs started after it seem to pass
# without having run. So the run is watched: when the server goes, the programs
# still running are ended and the whole suite runs again on a new server. A
# test that merely timed out is run once more (never one that failed).
run_suite() {
  local server; server=$(session_server)
  ctest --output-on-failure --timeout 600 -j "$(nproc)" --repeat after-timeout:2 "$@" &
  local suite=$!
  server_ended=false
  while kill -0 "$suite" 2>/dev/null; do
    if [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null && ! $server_ended; then
      server_ended=true
      pkill -P "$suite" || true
    fi
    sleep 1
  done
  wait "$suite"
}

status=0
run_suite "$@" || status=$?
if $server_ended; then
  qh_log "Wine's server ended during the run; every test runs again on a new server"
  # Wine's own programs of the ended session (services, the desktop) are left
  # without a server and would hold the new session up.
  for p in $(pgrep -f '^[A-Za-z]:\\' || true); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -9 "$p" 2>/dev/null
  done
  start_session
  status=0
  run_suite "$@" || status=$?
  if $server_ended; then qh_log "Wine's server ended again"; status=1; fi
fi
exit "$status"
