#!/usr/bin/env bash
# ./qh run: set-up, build, then start the sample application. With a display it
# opens there; without one it runs under Xvfb, saves a screenshot and stops.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

qh_setup
qh_build
qh_wine_env

sample="$QH_ROOT/examples/sample"
exe="$QH_BUILD/bin/quillhaven.exe"
export QH_TEST_PROJECT_FILE="$sample/record.txt"

if [ -n "${DISPLAY:-}" ] && [ -z "${QH_INSIDE_XVFB:-}" ]; then
  exec wine "$exe" "$@"
fi

if [ -z "${QH_INSIDE_XVFB:-}" ]; then
  export QH_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "${BASH_SOURCE[0]}" "$@"
fi

shot="$QH_BUILD/screenshot.png"
log=$(mktemp)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -f "$log"' EXIT
QH_LOG_FILE="$log" QH_TEST_DIALOGS=1 wine "$exe" "$@" </dev/null >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  grep -q 'MainWindow: created' "$log" 2>/dev/null && break
  if grep -q 'MESSAGEBOX:' "$log" 2>/dev/null; then cat "$log" >&2; break; fi
  sleep 0.1
done
sleep 2  # let the first paint land
xwd -root -silent | convert xwd:- "png:$shot"
echo "screenshot: $shot"
