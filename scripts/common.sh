# Sourced by the scripts, after their `set -euo pipefail`: the repository's root, the set-up
# (whatever Debian packages are missing), and the one way a script configures a preset and runs
# its tests. A preset's build folder is build/<preset>.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

# configure PRESET [cmake options...]: configures the preset, quietly.
configure() {
  local preset="$1"
  shift
  cmake --preset "$preset" -S "$root" "$@" >/dev/null
}

# run_tests PRESET [ctest options...]: ctest over the preset's build with the preset's test
# settings (the sanitizers' options among them). Presets are read from the root.
run_tests() {
  local preset="$1"
  shift
  (cd "$root" && ctest --preset "$preset" "$@")
}
