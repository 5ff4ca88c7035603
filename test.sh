#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
ctest --test-dir "${VX_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"

# The readers of files users drop on the program run once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a second build folder holding only those libraries and their
# tests (the other targets are not built there).
ASAN_DIR="${VX_BUILD_DIR:-build}-asan"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ -f "$ASAN_DIR/CMakeCache.txt" ]; then generator=(); fi
cmake -S . -B "$ASAN_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DVX_ASAN=ON -DVX_BUILD_BENCHMARKS=OFF >/dev/null
for suite in tests_patchdata tests_profilemaker; do
  cmake --build "$ASAN_DIR" --target "$suite" --parallel "$(nproc)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$ASAN_DIR/tests/bin/$suite" --gtest_brief=1
done
