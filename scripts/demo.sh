#!/usr/bin/env bash
# Builds everything and runs the plug-in inside the simulated server on the
# default scenario. Extra arguments go to emberline-sim; they and the
# picture (./emberline-sim.svg) are taken relative to where you called this.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh linux >/dev/null
cd "$here"
exec "$root/build/linux/sim/emberline-sim" "$@"
