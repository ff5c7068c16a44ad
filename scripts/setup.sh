#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, only
# where it is missing. Runs as root (CI) or through sudo.
set -euo pipefail

packages=(
  cmake make g++ g++-multilib gcc-multilib
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  libgtest-dev:i386 libbenchmark-dev:i386 libinih-dev libinih-dev:i386
  clang libclang-rt-14-dev
  valgrind libc6-dbg:i386
  wine wine32:i386
  zip unzip python3 file
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "setup: need root to install packages: $*" >&2; return 1; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
as_root apt-get update -q
DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
