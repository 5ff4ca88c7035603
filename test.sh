#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
BUILD_DIR="${VX_BUILD_DIR:-build}"

# The libraries lean only downwards: every include against the links, and no cycle in the target
# graph CMake knows.
cmake --graphviz="$BUILD_DIR/graphviz/targets.dot" "$BUILD_DIR" >/dev/null
./scripts/check-layers.py --graphviz "$BUILD_DIR/graphviz/targets.dot"

ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

# The readers of files users drop on the program run once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a second build folder holding only those libraries and their
# tests (the other targets are not built there): the colour core (curve and spectral data files),
# the patch data sets (CGATS data files), the colour library (ICC and camera profiles), the charts
# (CGATS reference data, the repair filter, illuminant files), the profile computation (matrix
# files), the jobs (job, template and set files), the chart view (loaded images of any layout
# on screen) and the controller (the job files and lists it starts with, the sample job). A suite
# of a later library that reads outside files joins the list.
ASAN_DIR="$BUILD_DIR-asan"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ -f "$ASAN_DIR/CMakeCache.txt" ]; then generator=(); fi
cmake -S . -B "$ASAN_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DVX_ASAN=ON -DVX_BUILD_BENCHMARKS=OFF >/dev/null
ASAN_SUITES=(tests_ColorScience tests_patchdata tests_qmrk_Color tests_charts tests_profilemaker tests_imageload tests_jobs
  tests_chartview tests_controller)
# One build of all the suites, so that the compiler has work for every core throughout. The
# build runs its own tools (pictures, sample job, built-in profiles) from this folder: memory
# errors stop the build, the leaks Qt's platform integration shows at a tool's exit do not.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$ASAN_DIR" --target "${ASAN_SUITES[@]}" tests_controller_gui tests_chartview_item --parallel "$(nproc)"
# Suites with a GUI application: Qt keeps its platform integration to the end of the process,
# which LeakSanitizer would report; the suppression matches it over the full allocation stack.
GUI_ASAN_SUITES=" tests_chartview "
for suite in "${ASAN_SUITES[@]}"; do
  options=detect_leaks=1:abort_on_error=1
  [[ "$GUI_ASAN_SUITES" == *" $suite "* ]] && options+=:fast_unwind_on_malloc=0
  ASAN_OPTIONS=$options UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/common/lsan-qt-platform.supp" \
    "$ASAN_DIR/tests/bin/$suite" --gtest_brief=1
done
# The whole start of the program and a quit while a job loads, the target selection (a second
# instance, another reference file and BACK, which reads the job again) and the expert settings
# page (set files written, overwritten, refused and deleted, the job file saved and read again),
# through the real window under Xvfb. The application object keeps its menu bar and translators
# until the process ends, as the display libraries keep theirs: memory errors stop the run, leaks
# are not looked for here (the suite above checks the jobs').
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$ASAN_DIR/tests/bin/tests_controller_gui" --gtest_brief=1 \
  --gtest_filter='StartUp.*:ChartItemHost.*:TargetSelection.*:ExpertPage.*'
# The chart item in a window with either render loop: binding, a real load, hover, press, release,
# grabs, unbinding and a job deleted mid-load, leaks looked for (what the display stack keeps is
# suppressed by library); every Qt warning is fatal.
for loop in basic threaded; do
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/common/lsan-xvfb-display.supp" QT_QPA_PLATFORM=xcb \
    QSG_RENDER_LOOP=$loop QT_FATAL_WARNINGS=1 \
    xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$ASAN_DIR/tests/bin/tests_chartview_item" --gtest_brief=1
done

