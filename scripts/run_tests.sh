#!/usr/bin/env bash
# ./qh test: set-up, build, then every test program through Wine on a private
# Xvfb with one persistent wineserver.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

qh_setup
qh_build
qh_wine_env
qh_start_xvfb 1280x1024x24
qh_start_wine_session
# Xvfb has no window manager: Wine would wait two seconds for one at every hidden
# window. Test windows are left unmanaged for the run, and the prefix restored.
unmanaged='HKCU\Software\Wine\X11 Driver'
wine reg add "$unmanaged" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
qh_on_exit "wine reg delete '$unmanaged' /v Managed /f </dev/null >/dev/null 2>&1"
# A test's scratch folder that holds a library its process still has loaded (the
# stand-in engine stays loaded until the process ends) cannot go with the test:
# whatever is left in the prefix's temporary folder goes after the run.
qh_on_exit "rm -rf '$WINEPREFIX'/drive_c/users/*/Temp/qhtest_*"
cd "$QH_BUILD"
# Under a heavily loaded machine Wine's server has been seen to end in the middle
# of a run, leaving every program that was talking to it waiting for ever. Those
# programs end by their time-out; a time-out (never a failure) is run once more,
# on a server the next program starts afresh.
ctest --output-on-failure --timeout 600 -j "$(nproc)" --repeat after-timeout:2 "$@"
