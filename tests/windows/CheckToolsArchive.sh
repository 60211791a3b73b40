#!/usr/bin/env bash
# The tools archive as a mod author gets it: written, unpacked into a fresh folder and run under
# Wine in a prefix of its own whose only drive besides C: is that folder (no Z:, so neither the
# source tree nor the build tree is in reach). --help speaks of Windows, and check, run and draw
# work from there with the data beside the program: run's and draw's reports are the stored
# ones, the paths in them the unpacked folder's; make-game writes a game folder there that the
# doctor, as the README runs it, finds loading.
# Usage: CheckToolsArchive.sh WINE64 WORK SOURCE_DIR BIN STRIP
set -euo pipefail
work="$2" source="$3" bin="$4" strip="$5"
# With address randomisation off, as the other Windows tests run Wine.
wine64=(setarch x86_64 -R "$1")

rm -rf "$work"
mkdir -p "$work/box"
cmake -DBIN="$bin" -DSOURCE_DIR="$source" -DOUT_DIR="$work/archives" -DSTRIP="$strip" \
  -P "$source/cmake/TarsivelPackage.cmake" >/dev/null
archives=("$work"/archives/Tarsivel-tools-*.zip)
(cd "$work/box" && cmake -E tar xf "${archives[0]}")
tools=("$work"/box/Tarsivel-tools-*)
tools="${tools[0]}"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 </dev/null || true' EXIT
"${wine64[@]}" wineboot --init </dev/null >/dev/null 2>&1
rm "$WINEPREFIX/dosdevices/z:"
ln -s "$work/box" "$WINEPREFIX/dosdevices/d:"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Runs tarsivel-sim.exe in the unpacked folder; its stdout, stderr and exit code in out, err, code.
sim() {
  code=0
  (cd "$tools" && "${wine64[@]}" ./tarsivel-sim.exe "$@" </dev/null >"$work/out" 2>"$work/err") || code=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}
# Windows' line ends and separators read as Linux's (on both sides: a report quotes patterns,
# whose backslashes are no separators).
normalized() { tr -d '\r' <"$1" | sed 's|\\|/|g'; }

sim --help
[[ $code == 0 ]] || fail "--help exited $code: $err"
[[ "$out" == *"default: Tarsivel.dll beside this program"* ]] || fail "--help does not name Tarsivel.dll: $out"
[[ "$out" == *"the Documents folder the game gives the plug-in"* ]] || fail "--help does not speak of the Documents folder"
[[ "$out" != *Tarsivel.so* && "$out" != *XDG_* ]] || fail "--help speaks of Linux: $out"

sim check 'data\Tarsivel.ini'
[[ $code == 0 ]] || fail "check exited $code: $out $err"
[[ "$out" == 'data\Tarsivel.ini: 0 errors, 0 warnings; '* ]] || fail "check: $out"

sim run
[[ $code == 0 ]] || fail "run exited $code: $err"
diff <(normalized "$work/out") <(normalized "$source/tests/scenario/reports/default.txt") >"$work/diff" || fail "run's report differs: $(cat "$work/diff")"

sim draw
[[ $code == 0 ]] || fail "draw exited $code: $err"
diff <(normalized "$work/out") <(normalized "$source/tests/scenario/reports/draw.txt") >"$work/diff" || fail "draw's report differs: $(cat "$work/diff")"
grep -q '<svg' "$tools/Tarsivel.svg" || fail "draw wrote no picture"

# The README's doctor, on a game folder that make-game writes beside the tools (its DLL and
# INI the ones beside the program), with a space in its name as a player's has.
sim make-game 'my game' --runtime 1.7.99.0 --site-layout moved
[[ $code == 0 ]] || fail "make-game exited $code: $out $err"
sim doctor 'my game'
[[ $code == 0 ]] || fail "doctor exited $code: $out $err"
[[ "$out" == *"found at +1593"* && "$out" == *$'\nverdict: Tarsivel will load and patch this game'* ]] || fail "doctor: $out"
sim doctor 'C:\Program Files (x86)\Steam\steamapps\common\Skyrim Special Edition'
[[ $code == 4 && "$err" == *"is not a game folder"* ]] || fail "doctor on no game folder exited $code: $err"

if ((failures)); then
  exit 1
fi
wineserver -k >/dev/null 2>&1 </dev/null || true
trap - EXIT
rm -rf "$work"
echo "the tools ran from $tools with no other folder in reach: --help, check, run, draw, make-game and doctor"
