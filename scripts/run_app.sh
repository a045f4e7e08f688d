#!/usr/bin/env bash
# ./qh run: set-up, build, then start the sample application. With a display it
# opens there; without one it runs under Xvfb, saves a screenshot and stops.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

qh_setup
# Only what the run needs: a newcomer's first run does not wait for the tests.
qh_build quillhaven qhpack EmbeddedBrowserWebView
# A prefix of its own: the run ends its prefix's server and lays out a runtime
# in its keys, which a suite running from the same build folder must keep.
QH_PREFIX_ROLE=run
qh_wine_env

sample="$QH_ROOT/examples/sample"
exe="$QH_BUILD/sample/QuillhavenSample.exe"
# The packaged executable reads its record from its own resources and its pages
# from the archive after its image. Packed on the display it will run on: a Wine
# session started without one cannot show windows later.
pack_sample() {
  mkdir -p "$(dirname "$exe")"
  wine "$QH_BUILD/bin/qhpack.exe" \
    --runtime "$(winepath -w "$QH_BUILD/bin/quillhaven.exe")" \
    --app "$(winepath -w "$sample/app")" \
    --project "$(winepath -w "$sample/project.json")" \
    --out "$(winepath -w "$exe")" </dev/null
}

# The stand-in engine laid out as the prefix's installed runtime, the way the
# runtime locator finds one (tests/support/fake_runtime.h does the same per test):
# a version folder named in the current user's updater keys of the stable channel.
install_standin_runtime() {
  local version=139.0.3405.78
  local root="$WINEPREFIX/drive_c/QuillhavenStandin"
  local channel='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
  mkdir -p "$root/$version/EBWebView/x64"
  cp "$QH_BUILD/bin/EmbeddedBrowserWebView.dll" "$root/$version/EBWebView/x64/"
  wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\$channel" /v EBWebView /t REG_SZ \
    /d "C:\\QuillhavenStandin\\$version" /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$channel" /v pv /t REG_SZ \
    /d "$version" /f >/dev/null 2>&1
}
# The runtime goes again when the program ends: the prefix is left as it was.
remove_standin_runtime() {
  local channel='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
  wine reg delete "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\$channel" /f >/dev/null 2>&1 || true
  wine reg delete "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$channel" /f >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX/drive_c/QuillhavenStandin"
}

if [ -n "${DISPLAY:-}" ]; then
  install_standin_runtime
  qh_on_exit remove_standin_runtime
  pack_sample
  wine "$exe" "$@"
  exit $?
fi

qh_start_xvfb 1280x800x24
qh_start_wine_session
install_standin_runtime
qh_on_exit remove_standin_runtime
pack_sample
shot="$QH_BUILD/screenshot.png"
log=$(mktemp)
record=$(mktemp)
qh_on_exit "rm -f '$log' '$record'"
QH_LOG_FILE="$log" QH_TEST_DIALOGS=1 QUILLHAVEN_STANDIN_RECORD="$(winepath -w "$record")" \
  wine "$exe" "$@" </dev/null >/dev/null 2>&1 &
app=$!
# Done when the first page has loaded, a message box came up instead, or the
# program has ended.
for _ in $(seq 1 300); do
  grep -q '"event":"navigationCompleted"' "$record" 2>/dev/null && break
  grep -q 'MESSAGEBOX:' "$log" 2>/dev/null && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
# What the page's first address was answered with, from the stand-in's record.
grep '"event":"resource"' "$record" | grep -F '"uri":"file:///index.html"' | head -n 1 || true
# The reveal: a second after showing, then half a second of fading in.
sleep 2
# The first paint can take seconds in a fresh Wine session: wait until the
# screen is no longer all black, then a moment for the rest of it.
for _ in $(seq 1 100); do
  [ "$(xwd -root -silent | convert xwd:- -format '%[max]' info:)" != 0 ] && break
  sleep 0.1
done
sleep 1
xwd -root -silent | convert xwd:- "png:$shot"
echo "screenshot: $shot"
if grep -q 'MESSAGEBOX:' "$log"; then
  qh_log "the application showed a message:"
  grep 'MESSAGEBOX:' "$log" >&2
  exit 1
fi
if ! grep -q 'MainWindow: created' "$log"; then
  qh_log "the application did not show its main window; its log:"
  cat "$log" >&2
  exit 1
fi
