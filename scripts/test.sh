#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first.
# Each stage is one script in scripts/stages, run in name order; a stage
# that fails stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for stage in scripts/stages/*.sh; do
  echo "== $(basename "$stage" .sh)"
  bash "$stage"
done
echo "== all stages passed"
