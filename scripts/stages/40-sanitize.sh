#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UBSan: the
# plug-in library that the end-to-end tests load is instrumented too, every
# leak fails the test program that made it (LeakSanitizer), and the soak
# runs at a tenth of its size (tests/soak/CMakeLists.txt).
set -euo pipefail
scripts/build.sh sanitize -DEMBERLINE_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/sanitize && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
