# Shared by ./qh's commands: package installation, source-built libraries,
# the build, the private Wine prefix and the display. Every step is idempotent.
QH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QH_BUILD=${QH_BUILD:-$QH_ROOT/build}
QH_CACHE=${QH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillhaven}
QH_TRIPLE=x86_64-w64-mingw32

qh_log() { printf '[qh] %s\n' "$*" >&2; }

QH_PACKAGES=(
  cmake ninja-build make pkg-config dpkg-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 xvfb xauth x11-apps imagemagick
  googletest rapidjson-dev libz-mingw-w64-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  7zip nasm nodejs python3
)

qh_install_packages() {
  local missing=() p
  for p in "${QH_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Node.js may come from another source than Debian; only ask apt when no node is present.
  if command -v node >/dev/null; then
    local kept=(); for p in "${missing[@]}"; do [ "$p" = nodejs ] || kept+=("$p"); done; missing=("${kept[@]}")
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    qh_log "missing Debian packages: ${missing[*]}"
    qh_log "run ./qh once as root (it installs them), or: apt-get install ${missing[*]}"
    exit 1
  fi
  qh_log "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Debian ships libjpeg-turbo and libpng only as source for mingw: fetch the source
# package through a deb-src list derived from this machine's own apt sources.
# Nothing here writes to standard output.
qh_enable_deb_src() {
  local list=/etc/apt/sources.list.d/quillhaven-src.sources
  local legacy=/etc/apt/sources.list.d/quillhaven-src.list
  # Only a list with content counts as done: an empty one would stop every later attempt.
  [ -s "$list" ] || [ -s "$legacy" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    qh_log "no Debian source packages are listed for apt; run ./qh once as root to list them"
    exit 1
  fi
  local f tmp; tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *quillhaven-src*) continue ;; esac
    grep -qE '^Types:.*\bdeb\b' "$f" || continue
    grep -q 'debian' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >> "$tmp"; echo >> "$tmp"
  done
  if [ -s "$tmp" ]; then install -m 644 "$tmp" "$list"; fi
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep debian | sed -E 's/^deb /deb-src /' > "$tmp" || true
    if [ -s "$tmp" ]; then install -m 644 "$tmp" "$legacy"; fi
  fi
  rm -f "$tmp"
  if [ ! -s "$list" ] && [ ! -s "$legacy" ]; then
    qh_log "no Debian entry found in this machine's apt sources to derive source packages from"
    exit 1
  fi
  apt-get update -qq >&2
}

# The versions of source package $1 that apt knows, newest first.
qh_source_versions() {
  local versions=() sorted=() v best i
  mapfile -t versions < <(apt-cache showsrc "$1" 2>/dev/null | awk -v name="$1" '
      /^Package:/ { mine = ($2 == name) }
      /^Version:/ && mine { print $2 }' | sort -u)
  while [ ${#versions[@]} -gt 0 ]; do
    best=0
    for i in "${!versions[@]}"; do
      dpkg --compare-versions "${versions[$i]}" gt "${versions[$best]}" && best=$i
    done
    sorted+=("${versions[$best]}")
    unset 'versions[best]'; versions=("${versions[@]}")
  done
  # An empty list must print nothing: one empty line would read as one version.
  [ ${#sorted[@]} -eq 0 ] || printf '%s\n' "${sorted[@]}"
}

# The cross compiler's identity, part of a built library's cache key: a library
# built by another compiler version may not link with this one's objects.
qh_compiler_key() {
  printf 'gcc%s' "$("$QH_TRIPLE-g++-posix" -dumpfullversion)"
}

# qh_source_dep PACKAGE CMAKE_ARGS...: builds a static mingw library from Debian's
# source package once per package and compiler version, into a cache outside the
# work tree, and sets QH_DEP_PREFIX to where it lies. The newest version apt
# knows is taken; when a mirror cannot deliver it, the next older one.
qh_source_dep() {
  local pkg=$1; shift
  local versions ver
  mapfile -t versions < <(qh_source_versions "$pkg")
  if [ ${#versions[@]} -eq 0 ]; then qh_enable_deb_src; mapfile -t versions < <(qh_source_versions "$pkg"); fi
  [ ${#versions[@]} -gt 0 ] || { qh_log "no source package for $pkg"; exit 1; }
  for ver in "${versions[@]}"; do
    QH_DEP_PREFIX="$QH_CACHE/deps/$pkg-${ver//:/_}-$(qh_compiler_key)"
    [ -f "$QH_DEP_PREFIX/.built" ] && return 0
    qh_build_source_dep "$pkg" "$ver" "$@" && return 0
  done
  qh_log "no version of $pkg could be fetched"
  exit 1
}

# Built beside the cache entry and moved into place, so that runs sharing the
# cache never see half a library. Fails (1) only when the source cannot be fetched.
qh_build_source_dep() {
  local pkg=$1 ver=$2; shift 2
  local work; work=$(mktemp -d)
  if ! ( cd "$work" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 \
      && dpkg-source -x ./*.dsc src >/dev/null 2>&1 ); then
    qh_log "the source of $pkg $ver cannot be fetched; trying an older version"
    rm -rf "$work"
    return 1
  fi
  qh_log "building $pkg $ver for mingw (once)"
  local staging="$QH_DEP_PREFIX.$$.tmp"
  rm -rf "$staging"
  cmake -S "$work/src" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$QH_ROOT/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$QH_DEP_PREFIX" "$@" >"$work/configure.log" 2>&1 \
    && cmake --build "$work/build" >"$work/build.log" 2>&1 \
    && DESTDIR="$staging" cmake --install "$work/build" >/dev/null 2>&1 \
    || { qh_log "building $pkg failed; logs in $work"; exit 1; }
  touch "$staging$QH_DEP_PREFIX/.built"
  mkdir -p "$(dirname "$QH_DEP_PREFIX")"
  mv -T "$staging$QH_DEP_PREFIX" "$QH_DEP_PREFIX" 2>/dev/null || [ -f "$QH_DEP_PREFIX/.built" ] \
    || { qh_log "could not put $pkg into $QH_DEP_PREFIX"; exit 1; }
  rm -rf "$staging" "$work"
}

qh_source_deps() {
  qh_source_dep libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
  QH_JPEG_PREFIX=$QH_DEP_PREFIX
  qh_source_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/$QH_TRIPLE/lib/libz.a \
      -DZLIB_INCLUDE_DIR=/usr/$QH_TRIPLE/include
  QH_PNG_PREFIX=$QH_DEP_PREFIX
  export QH_JPEG_PREFIX QH_PNG_PREFIX
}

qh_setup() {
  qh_install_packages
  qh_source_deps
}

# qh_build [TARGET...]: configures, then builds the targets named, or everything.
qh_build() {
  local type=${QH_BUILD_TYPE:-Release}
  cmake -S "$QH_ROOT" -B "$QH_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QH_ROOT/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE="$type" \
    -DQH_DEP_PREFIXES="$QH_JPEG_PREFIX;$QH_PNG_PREFIX" >/dev/null
  cmake --build "$QH_BUILD" ${QH_JOBS:+-j "$QH_JOBS"} ${1:+--target "$@"}
}

# The private Wine prefix of this build folder, kept in the cache so that
# removing the build folder does not cost a new one; created once, Windows 10,
# no Mono/Gecko prompts and no browser launcher. One prefix per build folder
# (keyed by its path): a run ends any earlier wineserver of its prefix, so build
# folders sharing one would end each other's runs. QH_PREFIX_ROLE names a
# prefix of its own beside it (./qh run has one, so that it never ends the
# server of a suite running from the same build folder or changes its keys).
qh_wine_prefix() {
  local key; key=$(printf '%s' "$QH_BUILD" | sha256sum | cut -c1-16)
  printf '%s/wine/%s-%s%s' "$QH_CACHE" "$(basename "$(dirname "$QH_BUILD")")" "$key" "${QH_PREFIX_ROLE:+-$QH_PREFIX_ROLE}"
}

qh_wine_env() {
  WINEPREFIX=$(qh_wine_prefix)
  export WINEPREFIX
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winebrowser.exe=d"
  export WINEARCH=win64
  if [ ! -f "$WINEPREFIX/.qh-ready" ]; then
    qh_log "creating the Wine prefix (once)"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    winecfg -v win10 >/dev/null 2>&1
    # No test or sample may open a real browser: winebrowser finds none to start.
    wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d true /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineBrowser' /v Mailers /t REG_SZ /d true /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.qh-ready"
  fi
}

# Cleanup steps run at exit, last added first.
QH_EXIT_STEPS=()
qh_on_exit() {
  QH_EXIT_STEPS=("$1" "${QH_EXIT_STEPS[@]}")
  trap 'for step in "${QH_EXIT_STEPS[@]}"; do eval "$step" || true; done' EXIT
}

# A private Xvfb on a display number the server picks itself (-displayfd), so
# that runs sharing the machine never meet on one display; stopped at exit.
qh_start_xvfb() {
  local size=$1 fifo output number=""
  fifo=$(mktemp -u)
  output=$(mktemp)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$fifo" >"$output" 2>&1 &
  local pid=$!
  qh_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f '$output'"
  # An Xvfb that fails closes the pipe without a display number.
  read -r number < "$fifo" || true
  rm -f "$fifo"
  case "$number" in
    ''|*[!0-9]*)
      qh_log "Xvfb could not start a display:"
      cat "$output" >&2
      exit 1 ;;
  esac
  export DISPLAY=":$number"
}

# One persistent wineserver for the session; Wine's own background programs are
# started here with their output sent nowhere: started by a test instead, they
# would inherit its output pipe and hold it open after the test ends. The server
# runs in the foreground as this shell's child, its messages kept in
# QH_WINESERVER_LOG, so that a server that ends says how (qh_wineserver_ended).
qh_start_wine_session() {
  # A server an earlier run is still ending would accept this session's programs
  # and then die under them: end it and wait until it is gone first.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  QH_WINESERVER_LOG=$(mktemp)
  qh_on_exit "rm -f '$QH_WINESERVER_LOG'"
  wineserver -f -p >>"$QH_WINESERVER_LOG" 2>&1 </dev/null &
  QH_WINESERVER_PID=$!
  qh_on_exit "wineserver -k >/dev/null 2>&1; wineserver -w"
  # A client that finds no server starts one of its own, which ends this one
  # (the prefix has one server) and would read as a server ended mid-run.
  local tries
  for tries in $(seq 300); do
    qh_wineserver_listening || qh_wineserver_ended && break
    sleep 0.1
  done
  if ! qh_wineserver_listening; then
    if qh_wineserver_ended; then
      qh_report_wineserver_end
    else
      qh_log "Wine's server (process $QH_WINESERVER_PID) took no client within 30 s"
    fi
    exit 1
  fi
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

# Whether the session's server listens for clients: one of its sockets is a
# listening one (the kernel's flag 0x10000 in /proc/net/unix).
qh_wineserver_listening() {
  local fd link inodes=()
  for fd in "/proc/$QH_WINESERVER_PID/fd/"*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    case $link in 'socket:['*']') link=${link#socket:[}; inodes+=("${link%]}") ;; esac
  done
  [ ${#inodes[@]} -gt 0 ] || return 1
  awk -v inodes="${inodes[*]}" '
      BEGIN { n = split(inodes, list, " "); for (i = 1; i <= n; i++) mine[list[i]] = 1 }
      NR > 1 && ($7 in mine) && substr($4, length($4) - 4, 1) ~ /[13579bdfBDF]/ { found = 1 }
      END { exit !found }' /proc/net/unix
}

# Whether the session's server has ended (a zombie counts as ended).
qh_wineserver_ended() {
  [ -n "${QH_WINESERVER_PID:-}" ] || return 1
  kill -0 "$QH_WINESERVER_PID" 2>/dev/null || return 0
  grep -q '^State:[[:space:]]*Z' "/proc/$QH_WINESERVER_PID/status" 2>/dev/null
}

# How the session's server ended: its exit status or signal, and what it wrote.
qh_report_wineserver_end() {
  local status=0
  wait "$QH_WINESERVER_PID" 2>/dev/null || status=$?
  if [ "$status" -gt 128 ]; then
    qh_log "Wine's server (process $QH_WINESERVER_PID) was ended by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null))"
  else
    qh_log "Wine's server (process $QH_WINESERVER_PID) exited with status $status"
  fi
  if [ -s "$QH_WINESERVER_LOG" ]; then
    qh_log "its messages:"
    tail -n 50 "$QH_WINESERVER_LOG" >&2
  else
    qh_log "it wrote no message"
  fi
}
