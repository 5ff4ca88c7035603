#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# After each step: the time of day and the processor time of all steps so far (the second line of
# "times": user and system time of the programs run).
step_done() { echo "== $1 done at $(date -u +%H:%M:%S) UTC; processor time so far:"; times; }
BUILD_DIR="${VX_BUILD_DIR:-build}"
# No test runs the benchmarks (bench/, measured by hand): a build folder this script makes for
# itself leaves them out; one configured before keeps its own choice.
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  ./scripts/build.sh
else
  ./scripts/build.sh -DVX_BUILD_BENCHMARKS=OFF
fi
step_done "Release build"

# The libraries lean only downwards: every include against the links, and no cycle in the target
# graph CMake knows.
cmake --graphviz="$BUILD_DIR/graphviz/targets.dot" "$BUILD_DIR" >/dev/null
./scripts/check-layers.py --graphviz "$BUILD_DIR/graphviz/targets.dot"

ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
step_done "Release tests"

# The readers of files users drop on the program run once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a second build folder holding only those libraries and their
# tests (the other targets are not built there); tests/CMakeLists.txt names the suites and how
# they run (the CTest label "sanitizer").
ASAN_DIR="$BUILD_DIR-asan"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ -f "$ASAN_DIR/CMakeCache.txt" ]; then generator=(); fi
# The programs the build runs on our own sources (pictures, sample job, built-in profiles, manuals)
# read nothing from outside: they come from the Release build above instead of being compiled and
# run once more under the sanitizers.
cmake -S . -B "$ASAN_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DVX_ASAN=ON -DVX_BUILD_BENCHMARKS=OFF \
  -DVX_TOOLS_FROM="$(cd "$BUILD_DIR" && pwd)" >/dev/null
# One build of all the suites, so that the compiler has work for every core throughout. A program
# the build still runs from this folder stops it on a memory error, not on the leaks Qt's platform
# integration shows at exit.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$ASAN_DIR" --target vx_sanitizer_suites --parallel "$(nproc)"
step_done "sanitizer build"
# The suites side by side, each window program on a display of its own.
ctest --test-dir "$ASAN_DIR" -L sanitizer --output-on-failure --parallel "$(nproc)"
step_done "sanitizer tests"
