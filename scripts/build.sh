#!/usr/bin/env bash
# Installs what is missing, configures (the first time, or with options for cmake) and builds
# (Release, all cores) into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${VX_BUILD_DIR:-build}
# Configured once (again when a first configure stopped before writing the build files): then the
# build tool runs cmake by itself when a CMake file changed. Options given to this script always
# reach cmake.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ $# -gt 0 ] ||
   { [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; }; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then generator=(); fi
  cmake -S . -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
