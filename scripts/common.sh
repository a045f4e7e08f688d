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
  qh_log "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Debian ships libjpeg-turbo and libpng only as source for mingw: fetch the source
# package through a deb-src list derived from this machine's own apt sources.
qh_enable_deb_src() {
  local list=/etc/apt/sources.list.d/quillhaven-src.sources
  [ -f "$list" ] && return 0
  local f; : > "$list.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *quillhaven-src*) continue ;; esac
    grep -qE '^Types:.*\bdeb\b' "$f" || continue
    grep -q 'debian' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >> "$list.tmp"; echo >> "$list.tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep debian | sed -E 's/^deb /deb-src /' \
      > /etc/apt/sources.list.d/quillhaven-src.list || true
    [ -s /etc/apt/sources.list.d/quillhaven-src.list ] || rm -f /etc/apt/sources.list.d/quillhaven-src.list
  fi
  mv "$list.tmp" "$list"
  apt-get update -qq
}

qh_source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

# qh_source_dep PACKAGE CMAKE_ARGS...: builds a static mingw library from Debian's
# source package once per version, into a cache outside the work tree.
qh_source_dep() {
  local pkg=$1; shift
  local ver; ver=$(qh_source_version "$pkg")
  if [ -z "$ver" ]; then qh_enable_deb_src; ver=$(qh_source_version "$pkg"); fi
  [ -n "$ver" ] || { qh_log "no source package for $pkg"; return 1; }
  local prefix="$QH_CACHE/deps/$pkg-${ver//:/_}"
  if [ -f "$prefix/.built" ]; then echo "$prefix"; return 0; fi
  qh_log "building $pkg $ver for mingw (once)"
  local work; work=$(mktemp -d)
  ( cd "$work" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 \
      && dpkg-source -x ./*.dsc src >/dev/null 2>&1 ) \
    || { qh_log "could not fetch $pkg"; rm -rf "$work"; return 1; }
  rm -rf "$prefix"
  cmake -S "$work/src" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$QH_ROOT/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/configure.log" 2>&1 \
    && cmake --build "$work/build" >"$work/build.log" 2>&1 \
    && cmake --install "$work/build" >/dev/null 2>&1 \
    || { qh_log "building $pkg failed; logs in $work"; return 1; }
  touch "$prefix/.built"
  rm -rf "$work"
  echo "$prefix"
}

qh_source_deps() {
  QH_JPEG_PREFIX=$(qh_source_dep libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm)
  QH_PNG_PREFIX=$(qh_source_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/$QH_TRIPLE/lib/libz.a \
      -DZLIB_INCLUDE_DIR=/usr/$QH_TRIPLE/include)
  export QH_JPEG_PREFIX QH_PNG_PREFIX
}

qh_setup() {
  if [ "$(id -u)" = 0 ]; then qh_install_packages; fi
  qh_source_deps
}

qh_build() {
  local type=${QH_BUILD_TYPE:-Release}
  cmake -S "$QH_ROOT" -B "$QH_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QH_ROOT/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE="$type" \
    -DQH_DEP_PREFIXES="$QH_JPEG_PREFIX;$QH_PNG_PREFIX" >/dev/null
  cmake --build "$QH_BUILD" ${QH_JOBS:+-j "$QH_JOBS"}
}

# The private Wine prefix lives in the build tree; created once, Windows 10,
# no Mono/Gecko prompts and no browser launcher.
qh_wine_env() {
  export WINEPREFIX="$QH_BUILD/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winebrowser.exe=d"
  export WINEARCH=win64
  if [ ! -f "$WINEPREFIX/.qh-ready" ]; then
    qh_log "creating the Wine prefix (once)"
    rm -rf "$WINEPREFIX"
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
  local size=$1 fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  local pid=$!
  read -r number < "$fifo"
  rm -f "$fifo"
  qh_on_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
  export DISPLAY=":$number"
}

# One persistent wineserver for the session; Wine's own background programs are
# started here with their output sent nowhere: started by a test instead, they
# would inherit its output pipe and hold it open after the test ends.
qh_start_wine_session() {
  # A server an earlier run is still ending would accept this session's programs
  # and then die under them: end it and wait until it is gone first.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  wineserver -p
  qh_on_exit "wineserver -k >/dev/null 2>&1; wineserver -w"
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
