#!/usr/bin/env bash
# Builds the libFuzzer targets of the CGATS parsers and the repair filter (clang, with address and
# undefined-behaviour sanitisers) and runs each for the given number of seconds (default 60).
# The seed corpora in src/charts/fuzz/corpus_* are copied to a working folder first, so a run
# never changes them. Findings (crash-*, timeout-*, oom-*) land in that working folder. Undefined
# behaviour is fatal, an input slower than VX_FUZZ_TIMEOUT seconds (default 5) is a finding, and
# inputs reach VX_FUZZ_MAX_LEN bytes (default 1 MiB), large enough for the slow size classes; long
# inputs are tried from the start (VX_FUZZ_LEN_CONTROL, default 0: no slow growth of the length).
#   scripts/fuzz-cgats.sh [seconds] [jobs] [CgatsParser|CgatsFilter ...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
JOBS=${2:-1}
shift $(($# < 2 ? $# : 2))
RUN=("${@:-CgatsParser CgatsFilter}")
OUT=${VX_FUZZ_DIR:-build-fuzz}
CXX=${CXX_FUZZ:-clang++}
mkdir -p "$OUT"

FLAGS=(-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -Isrc/charts $(pkg-config --cflags Qt5Core))
LIBS=($(pkg-config --libs Qt5Core))
SOURCES=(src/charts/ISO12642_Scanner.cpp src/charts/ISO12642_Parser.cpp src/charts/QuellmarkeFile_Parser.cpp
         src/charts/CgatsFilter.cpp src/charts/CgatsKnownNames.cpp src/charts/CgatsLineList.cpp)

for target in ${RUN[*]}; do
  "$CXX" "${FLAGS[@]}" "src/charts/fuzz/fuzz_${target}.cpp" "${SOURCES[@]}" "${LIBS[@]}" -o "$OUT/fuzz_${target}"
done

run() {
  local target=$1 seeds=$2
  local work="$OUT/work_${target}"
  mkdir -p "$work/corpus"
  cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
  (cd "$work" && "../fuzz_${target}" -max_total_time="$SECONDS_PER_TARGET" -timeout="${VX_FUZZ_TIMEOUT:-5}" \
      -rss_limit_mb=2048 -max_len="${VX_FUZZ_MAX_LEN:-1048576}" -len_control="${VX_FUZZ_LEN_CONTROL:-0}" -jobs="$JOBS" -workers="$JOBS" -print_final_stats=1 corpus)
}
for target in ${RUN[*]}; do
  case $target in
    CgatsParser) run CgatsParser src/charts/fuzz/corpus_parser ;;
    CgatsFilter) run CgatsFilter src/charts/fuzz/corpus_filter ;;
  esac
done
