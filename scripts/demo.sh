#!/usr/bin/env bash
# Builds everything and runs the plug-in inside the simulated server on the
# default scenario. Extra arguments go to emberline-sim.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh linux >/dev/null
exec build/linux/sim/emberline-sim "$@"
