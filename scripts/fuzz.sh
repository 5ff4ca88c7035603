#!/usr/bin/env bash
# Builds a libFuzzer program of a file reader with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, undefined behaviour fatal) in a build folder of its own, and runs it
# for a while over its seeds and with its dictionary.
#   scripts/fuzz.sh <target> <seconds> [libFuzzer options...]      e.g. scripts/fuzz.sh fuzz_JobFile 600
#   scripts/fuzz.sh --list                                          the targets
# The build folder is VX_FUZZ_BUILD_DIR (default build-fuzz, configured with -DVX_FUZZ=ON, the one
# switch of the fuzz targets). The seeds are only read: the working corpus and any findings go to
# <build folder>/corpus/<target> and <build folder>/crashes/. An input that takes longer than
# VX_FUZZ_TIMEOUT seconds (default 5) is a finding too, and inputs up to VX_FUZZ_MAX_LEN bytes
# (default 1 MiB), tried from the start (VX_FUZZ_LEN_CONTROL, default 0), reach the size classes
# where slow readers show. VX_FUZZ_JOBS compilers build the program (default 2). Neither test.sh
# nor CI runs this.
set -euo pipefail
cd "$(dirname "$0")/.."

# target: seed folders (read only) and dictionary (optional), relative to the source tree.
seeds_of() {
  case $1 in
    fuzz_CurveFile)        echo "src/ColorScience/fuzz/corpus_curve|src/ColorScience/fuzz/curve.dict" ;;
    fuzz_CgatsDataReader)  echo "src/patchdata/fuzz/corpus|src/patchdata/fuzz/cgats.dict" ;;
    fuzz_CgatsParser)      echo "src/charts/fuzz/corpus_parser|src/patchdata/fuzz/cgats.dict" ;;
    fuzz_CgatsFilter)      echo "src/charts/fuzz/corpus_filter|src/patchdata/fuzz/cgats.dict" ;;
    fuzz_TargetLoad)       echo "src/charts/fuzz/corpus_target|src/patchdata/fuzz/cgats.dict" ;;
    fuzz_PatchGridRestore) echo "src/charts/fuzz/corpus_restore|" ;;
    fuzz_IccProfile)       echo "src/qmrk_Color/fuzz/corpus_icc|" ;;
    fuzz_DcpProfile)       echo "src/qmrk_Color/fuzz/corpus_dcp|" ;;
    fuzz_TiffImage)        echo "src/imageload/fuzz/corpus_tiff|src/imageload/fuzz/tiff.dict" ;;
    fuzz_JpegWalk)         echo "src/imageload/fuzz/corpus_jpeg|" ;;
    fuzz_ExifReaders)      echo "src/imageload/fuzz/corpus_exif|src/imageload/fuzz/tiff.dict" ;;
    fuzz_Target2TIFF)      echo "src/imageload/fuzz/corpus_chart|" ;;
    fuzz_RawDecode)        echo "src/imageload/fuzz/corpus_dng|src/imageload/fuzz/tiff.dict" ;;
    fuzz_PolyMatrixRead)   echo "src/profilemaker/fuzz/corpus_matrix|" ;;
    fuzz_ColorSyncTags)    echo "src/profilemaker/fuzz/corpus_icc|" ;;
    fuzz_ScanPrefs)        echo "src/profilemaker/fuzz/corpus_scanprefs|" ;;
    fuzz_JobFile)          echo "src/jobs/fuzz/corpus_job|src/jobs/fuzz/job.dict" ;;
    *) return 1 ;;
  esac
}
targets="fuzz_CurveFile fuzz_CgatsDataReader fuzz_CgatsParser fuzz_CgatsFilter fuzz_TargetLoad
  fuzz_PatchGridRestore fuzz_IccProfile fuzz_DcpProfile fuzz_TiffImage fuzz_JpegWalk fuzz_ExifReaders
  fuzz_Target2TIFF fuzz_RawDecode fuzz_PolyMatrixRead fuzz_ColorSyncTags fuzz_ScanPrefs fuzz_JobFile"
if [ "${1:-}" = "--list" ]; then
  echo $targets
  exit 0
fi
if [ $# -lt 2 ] || ! entry=$(seeds_of "$1"); then
  echo "usage: scripts/fuzz.sh <target> <seconds> [libFuzzer options...]; targets: $targets" >&2
  exit 2
fi
target=$1; seconds=$2; shift 2
seeds=${entry%%|*}
dict=${entry#*|}

dir=${VX_FUZZ_BUILD_DIR:-build-fuzz}
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVX_FUZZ=ON -DBUILD_TESTING=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
# The build runs its own tools (pictures, built-in profiles) from this folder, sanitised as
# everything in it: memory errors stop the build, the leaks Qt leaves at a tool's exit do not.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" --target "$target" --parallel "${VX_FUZZ_JOBS:-2}"

mkdir -p "$dir/corpus/$target" "$dir/crashes"
args=(-max_total_time="$seconds" -max_len="${VX_FUZZ_MAX_LEN:-1048576}" -len_control="${VX_FUZZ_LEN_CONTROL:-0}"
  -timeout="${VX_FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048 -artifact_prefix="$dir/crashes/$target-" -print_final_stats=1)
[ -n "$dict" ] && args+=(-dict="$dict")
# UndefinedBehaviorSanitizer reports stop the run (compiled without recovery) with their stack.
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$dir/fuzz/$target" "${args[@]}" "$@" "$dir/corpus/$target" "$seeds"
