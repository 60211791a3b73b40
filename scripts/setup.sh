#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages, only what is missing.
set -euo pipefail
packages=(
  g++ binutils cmake ninja-build pkg-config
  libspdlog-dev libfmt-dev libsimpleini-dev libicu-dev libxbyak-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev
  nlohmann-json3-dev
  clang-16 lld-16 llvm-16 libclang-rt-16-dev python3
  g++-mingw-w64-x86-64-posix wine64 googletest zip unzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
