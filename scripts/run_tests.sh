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

# The scale test sets the screen's scale for the prefix and puts back the value
# it found, noting that value until then: a note left by a test program killed
# in the middle is put back before this run, and the value this run found is
# put back after it.
desktop='HKCU\Control Panel\Desktop'
scale_note='HKCU\Software\QuillhavenTestScreenScale'
# reg_value KEY NAME: the value's data as reg prints it; nothing when there is none.
reg_value() {
  { wine reg query "$1" /v "$2" </dev/null 2>/dev/null || true; } | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }'
}
# restore_scale VALUE: a number (decimal or 0x...) is set, "none" removes the value.
restore_scale() {
  if [ "$1" = none ]; then
    wine reg delete "$desktop" /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$(($1))" /f </dev/null >/dev/null 2>&1
  fi
}
left=$(reg_value "$scale_note" Found)
if [ -n "$left" ]; then
  qh_log "an earlier run left the screen's scale changed; its value ($left) is put back"
  restore_scale "$left"
  wine reg delete "$scale_note" /f </dev/null >/dev/null 2>&1 || true
fi
found_scale=$(reg_value "$desktop" LogPixels)
qh_on_exit "restore_scale '${found_scale:-none}'; wine reg delete '$scale_note' /f </dev/null >/dev/null 2>&1"

# The fake runtimes' version value, which the tests write where it is missing
# and leave for the run (tests/support/fake_runtime.cpp), goes after it.
qh_on_exit "wine reg delete 'HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' /f </dev/null >/dev/null 2>&1"
# A test's scratch folder that holds a library its process still has loaded (the
# stand-in engine stays loaded until the process ends) cannot go with the test:
# whatever is left in the prefix's temporary folder goes after the run.
qh_on_exit "rm -rf '$WINEPREFIX'/drive_c/users/*/Temp/qhtest_*"
# A scratch folder on another volume lies in the host's memory file system, which
# every run on the machine shares: each is named after its run's prefix, and
# only this run's go.
qh_on_exit "rm -rf '/dev/shm/qhtest_$(basename "$WINEPREFIX")_'*"
cd "$QH_BUILD"

# What ctest wrote, for the list of retried tests at the end.
suite_output=$QH_BUILD/test-run.log
: > "$suite_output"

# The run is watched: when Wine's server ends, the programs still running are
# ended (they would wait for ever, and programs started after it would seem to
# pass without having run), the server's exit and its messages are shown, and
# the whole suite runs again on a new server. A test that merely timed out is
# run once more (never one that failed), and named at the end of the run. A
# run that finds no test fails: a build that made none must not pass.
#
# tee is this shell's child, not ctest's: ending ctest's children must leave it
# copying, and it has written the last of the output once it has ended.
run_suite() {
  local copy
  exec {copy}> >(tee -a "$suite_output")
  local tee_pid=$!
  ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)" --repeat after-timeout:2 "$@" \
    >&"$copy" 2>&1 {copy}>&- &
  local suite=$!
  server_ended=false
  while kill -0 "$suite" 2>/dev/null; do
    note_server_end "$suite"
    sleep 1
  done
  local status=0
  wait "$suite" || status=$?
  # A server that ended in the last second of the run is found here; the
  # suite has no program left to end (and its number may be another's now).
  note_server_end ""
  exec {copy}>&-
  # Bounded all the same: a stray program holding the pipe must not hold the run.
  local waited
  for waited in $(seq 60); do kill -0 "$tee_pid" 2>/dev/null || break; sleep 1; done
  if kill -0 "$tee_pid" 2>/dev/null; then
    qh_log "the copy of ctest's output did not end; the log may lack its last lines"
    kill "$tee_pid" 2>/dev/null || true
  fi
  wait "$tee_pid" 2>/dev/null || true
  return "$status"
}

# note_server_end [SUITE]: once the server has ended, reports it and ends the
# test programs of the suite still running.
note_server_end() {
  if ! $server_ended && qh_wineserver_ended; then
    server_ended=true
    qh_report_wineserver_end
    [ -z "$1" ] || pkill -P "$1" || true
  fi
}

# Each test that timed out and was run again, with how it ended: a hang that
# passes on its retry is still a fault to find.
report_retries() {
  local retried
  retried=$(sed -nE 's/.*Test +#[0-9]+: ([^ ]+) \.*\*\*\*Timeout.*/\1/p' "$suite_output" | sort | uniq -c)
  if [ -z "$retried" ]; then
    qh_log "no test needed a retry"
    return
  fi
  qh_log "tests that timed out and were run again (a hang to find even where the retry passed):"
  local count name
  while read -r count name; do
    local last
    last=$(grep -E "Test +#[0-9]+: $name " "$suite_output" | tail -n 1 | sed -E 's/.*: [^ ]+ \.*//')
    echo "RETRIED: $name timed out $count time(s); last: $last"
  done <<< "$retried"
}

# Each press or click a test made again because another program's window took
# the front from its own: ctest keeps what a passing test printed only in its
# own log.
report_input_retries() {
  local log=$QH_BUILD/Testing/Temporary/LastTest.log retried
  retried=$(grep -h '^\[retry\] ' "$log" 2>/dev/null || true)
  [ -n "$retried" ] || return 0
  qh_log "input made again because another program's window took the front (a fault to find where it recurs):"
  printf '%s\n' "$retried"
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
report_retries
report_input_retries
exit "$status"
