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
# Xvfb writes the number when it is ready; a loaded machine may take a while (beside busy loops,
# at a low priority, more than a minute): the wait ends when it is ready, so the bound is the
# test's own.
read -r -t 600 -u "${XVFB[0]}" display || true
if [ -z "$display" ]; then
  echo "with-display.sh: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
# LeakSanitizer's own stop-the-world tracer now and then crashes at the exit of a program whose
# display threads (the software GL driver's) are still ending: "Tracer caught signal 11", then
# "LeakSanitizer has encountered a fatal error", after every case passed. That is the tool failing,
# not a leak: such a run is repeated once, and only such a run.
run_once() {
  local log rc
  log=$(mktemp)
  # (one stream: the program's errors stay in order with its output)
  DISPLAY=":$display" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  # the pipe hides the shell's own word for a program killed by a signal
  if [ $rc -gt 128 ]; then echo "with-display.sh: $1 ended on signal $((rc - 128))" >&2; fi
  if [ $rc -ne 0 ] && grep -q "^Tracer caught signal" "$log" &&
     grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
     ! grep -q "ERROR: LeakSanitizer: detected memory leaks\|ERROR: AddressSanitizer\|runtime error:\|^\[  FAILED  \]" "$log"; then
    rc=75
  fi
  rm -f "$log"
  return $rc
}
run_once "$@"
rc=$?
if [ $rc -eq 75 ]; then
  echo "with-display.sh: LeakSanitizer's tracer crashed at the exit of a passing run; running it once more" >&2
  run_once "$@"
  rc=$?
  [ $rc -eq 75 ] && rc=1
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
