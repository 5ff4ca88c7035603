#!/usr/bin/env bash
# Installs what is missing, builds and starts vexa 5. Arguments are passed to the program
# (-chartImage <image>, -jobName <job>, -outputName <profile name>).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
exec "${VX_BUILD_DIR:-build}/bin/vexa5" "$@"
