#!/usr/bin/env bash
# Builds a libFuzzer program with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in its own
# build tree and runs it for a while over a seed corpus.
#   scripts/fuzz.sh <target> <seconds> <seed folder>...
# The working corpus and any crash files go to build-fuzz/corpus/<target> and build-fuzz/crashes/.
# Undefined behaviour stops the run like a crash; an input that takes longer than VX_FUZZ_TIMEOUT
# seconds (default 5) is a finding too, and inputs up to VX_FUZZ_MAX_LEN bytes (default 1 MiB),
# tried from the start (VX_FUZZ_LEN_CONTROL, default 0), reach the size classes where slow readers
# show.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1; seconds=$2; shift 2
dir=${VX_FUZZ_BUILD_DIR:-build-fuzz}
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVX_BUILD_FUZZERS=ON -DBUILD_TESTING=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target "$target" --parallel "${VX_FUZZ_JOBS:-2}"
mkdir -p "$dir/corpus/$target" "$dir/crashes"
"$dir/fuzz/$target" -max_total_time="$seconds" -max_len="${VX_FUZZ_MAX_LEN:-1048576}" \
  -len_control="${VX_FUZZ_LEN_CONTROL:-0}" -timeout="${VX_FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048 \
  -artifact_prefix="$dir/crashes/" -print_final_stats=1 "$dir/corpus/$target" "$@"
