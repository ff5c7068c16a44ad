#!/usr/bin/env bash
# 32-bit Linux: the plug-in, the simulated server, unit and end-to-end tests,
# and the shipped library's symbol check.
set -euo pipefail
scripts/build.sh linux
cd build/linux && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
