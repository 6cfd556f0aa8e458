# Shared by the scripts: the build root, a private virtual display and a private Wine prefix.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${TEVRANO_BUILD:-$top/build}

export WINEPREFIX=${WINEPREFIX:-$build_root/wineprefix}

export WINEDEBUG=${WINEDEBUG:--all}
# Wine's menu builder, which its shell starts for every document added to the recent documents and
# which outlives the program, is off: it would hold a test's captured output open.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# Configures the host tree and the Win32 tree once (a build reconfigures them when the CMake files change).
configure_trees() {
  if [ ! -f "$build_root/host/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build_root/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  fi
  if [ ! -f "$build_root/win32/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build_root/win32" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  fi
}

xvfb_pid=""
# Starts Xvfb on a free display and exports DISPLAY; its screen is 1920x1080 unless a size
# (WIDTHxHEIGHT) is given. Xvfb picks the display itself (-displayfd), under its own lock files, so
# runs started side by side never share one.
start_xvfb() {
  local screen=${1:-1920x1080} number_file n=""
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    n=$(tr -dc 0-9 <"$number_file")
    [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 $xvfb_pid 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -n "$n" ] && kill -0 $xvfb_pid 2>/dev/null; then
    export DISPLAY=:$n
    return 0
  fi
  echo "Xvfb did not start" >&2
  return 1
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Creates the prefix once, then keeps one Wine server running for the whole session, its output sent
# away so that no captured test output waits for it.
start_wine() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the Wine prefix $WINEPREFIX" >&2
    LC_ALL=ru_RU.UTF-8 wineboot -i >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  wineserver -p >/dev/null 2>&1 </dev/null &
  sleep 0.2
  # Wine's own services and the desktop process start with the first program and inherit its output;
  # start them here, so that no test's captured output stays open behind them.
  "$top/scripts/wine-run" cmd /c exit >/dev/null 2>&1 </dev/null || true
  # Without a window manager on the virtual display, Wine waits two seconds for every managed window
  # it hides or destroys; unmanaged windows behave the same for the program and close at once.
  if [ ! -f "$WINEPREFIX/.tevrano-configured" ]; then
    "$top/scripts/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null &&
      touch "$WINEPREFIX/.tevrano-configured"
  fi
}

stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
}
