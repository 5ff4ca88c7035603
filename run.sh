#!/usr/bin/env bash
# Installs what is missing, builds and starts vexa 5. Arguments are passed to the program
# (-chartImage <image>, -jobName <job>, -outputName <profile name>).
#
#   ./run.sh --sample   drives the whole program through its window on the sample job a first
#                       start installs (job "Sample", its shot as the chart image) and checks that
#                       the profile it writes opens in LittleCMS; on a virtual display when no
#                       display is set. It runs in a private home folder made for the run (it
#                       prints where, and where the profile went) on a private session bus: the
#                       user's own jobs, profiles, settings and desktop services are not touched.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
BUILD_DIR="${VX_BUILD_DIR:-build}"
if [ "${1:-}" = "--sample" ]; then
  bus=(dbus-run-session --config-file=tests/common/private-session-bus.conf --)
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec "${bus[@]}" xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" env QT_QPA_PLATFORM=xcb "$BUILD_DIR/bin/vexa5-sample-run"
  fi
  exec "${bus[@]}" "$BUILD_DIR/bin/vexa5-sample-run"
fi
exec "$BUILD_DIR/bin/vexa5" "$@"
