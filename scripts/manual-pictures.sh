#!/usr/bin/env bash
# Makes the pictures of the user manual anew from the program itself: for each language the
# end-to-end driver makes a profile of the sample job on a virtual display and takes a picture of
# each page on its way (tests/controller/ManualPictures.cpp), into doc/manual/<language>/pictures.
# Run it after a change to the pages, look at the pictures, commit them; the next build typesets
# the manuals with them.
#
#   scripts/manual-pictures.sh [language ...]     (default: en de)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VX_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then ./scripts/build.sh; fi
# the picture program only: the manuals themselves are built from the pictures afterwards
cmake --build "$BUILD_DIR" --target vexa5-manual-pictures --parallel "$(nproc)"

languages=("$@")
[ ${#languages[@]} -eq 0 ] && languages=(en de)
for lang in "${languages[@]}"; do
  out="doc/manual/$lang/pictures"
  mkdir -p "$out"
  echo "manual pictures: $lang"
  # a private session bus (no file manager answers) and a virtual display of its own
  dbus-run-session --config-file=tests/common/private-session-bus.conf -- \
    xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" env QT_QPA_PLATFORM=xcb \
    "$BUILD_DIR/bin/vexa5-manual-pictures" "$lang" "$out"
  # smaller files for the same picture: fewer colours where the eye cannot tell, then the best
  # lossless compression
  if command -v pngquant >/dev/null 2>&1; then
    pngquant --force --skip-if-larger --quality 80-98 --speed 1 --ext .png "$out"/*.png || true
  fi
  if command -v optipng >/dev/null 2>&1; then
    optipng -quiet -o2 "$out"/*.png
  fi
done
echo "manual pictures: done; rebuild (cmake --build $BUILD_DIR) to typeset the manuals with them"
