#!/usr/bin/env bash
# Runs a program on a virtual X display of its own: with-display.sh <program> [args].
# The server picks a free display number itself (-displayfd) and tells it once it accepts
# clients, so any number of programs can start side by side without two taking the same display
# (xvfb-run -a guesses a number from the lock files and can race). -noreset: the server keeps
# running when its last client leaves, so a second application object in one program is not
# refused during a reset. The server ends with the program.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-display.sh: Xvfb is not installed" >&2
  exit 1
fi
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 "${VX_SCREEN:-1600x1200x24}" -noreset -nolisten tcp 2>/dev/null; }
server=$XVFB_PID
display=
# Xvfb writes the number when it is ready; a loaded machine may take a while.
read -r -t 60 -u "${XVFB[0]}" display || true
if [ -z "$display" ]; then
  echo "with-display.sh: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
