#!/usr/bin/env bash
# ./qh test: set-up, build, then every test program through Wine under one Xvfb
# and one persistent wineserver.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${QH_INSIDE_XVFB:-}" ]; then
  qh_setup
  qh_build
  qh_wine_env
  export QH_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "${BASH_SOURCE[0]}" "$@"
fi

qh_wine_env
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine's own background programs start with the first Windows process and
# inherit its output; start them here so that no test's output pipe is held open.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
cd "$QH_BUILD"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
