#!/usr/bin/env bash
# 32-bit Windows: the DLL with its exports, dependencies and version resource.
set -euo pipefail
scripts/build.sh windows -DEMBERLINE_TESTS=OFF
tests/check_dll_exports.sh build/windows/src/emberline_mm.dll
