#!/usr/bin/env bash
# ./qh run: set-up, build, then start the sample application. With a display it
# opens there; without one it runs under Xvfb, saves a screenshot and stops.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

qh_setup
qh_build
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

if [ -n "${DISPLAY:-}" ]; then
  pack_sample
  exec wine "$exe" "$@"
fi

qh_start_xvfb 1280x800x24
qh_start_wine_session
pack_sample
shot="$QH_BUILD/screenshot.png"
log=$(mktemp)
qh_on_exit "rm -f '$log'"
QH_LOG_FILE="$log" QH_TEST_DIALOGS=1 wine "$exe" "$@" </dev/null >/dev/null 2>&1 &
app=$!
# Done when the main window exists, a message box came up instead, or the
# program has ended.
for _ in $(seq 1 300); do
  grep -q -e 'MainWindow: created' -e 'MESSAGEBOX:' "$log" 2>/dev/null && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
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
