#!/usr/bin/env bash
# The Windows job: cross-builds the windows preset (Tarsivel.dll with its PDB, and the Windows
# suite) with clang over mingw-w64 and runs the suite under Wine, in a prefix of the build's
# own. A warm wineserver is started first and stopped at the end: without it each test pays
# Wine's start-up, and test discovery can hang on the pipes a cold server inherits. Nothing the
# suite runs may change the user's Documents folder: the two registry keys that name it are
# compared before and after.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/windows"
jobs="${TARSIVEL_JOBS:-$(nproc)}"

configure windows
ninja -C "$build" -j"$jobs"

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
# With address randomisation off, as the tests' Wine runs (cmake/mingw-w64-x86_64.cmake says why).
wine64=(setarch x86_64 -R "$(command -v wine64 || echo /usr/lib/wine/wine64)")
stop() { wineserver -k >/dev/null 2>&1 </dev/null || true; }
mkdir -p "$WINEPREFIX"
trap stop EXIT
wineserver -p </dev/null >/dev/null 2>&1
"${wine64[@]}" wineboot --init </dev/null >/dev/null 2>&1

shell_folders() {
  local key text
  for key in "User Shell Folders" "Shell Folders"; do
    text="$("${wine64[@]}" reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\$key" </dev/null 2>&1)" &&
      [[ "$text" == *Personal* ]] || { echo "ci-windows: cannot read $key: $text" >&2; return 1; }
    echo "${text//$'\r'/}"
  done
}
before="$(shell_folders)"
status=0
run_tests windows -j"$jobs" --output-on-failure || status=$?
after="$(shell_folders)"
if [[ "$before" != "$after" ]]; then
  echo "ci-windows: the suite changed the Documents folder's registry keys (< before, > after):"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "ci-windows: User Shell Folders and Shell Folders are as they were before the suite"
exit "$status"
