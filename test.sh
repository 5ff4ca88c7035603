#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
ctest --test-dir "${VX_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
