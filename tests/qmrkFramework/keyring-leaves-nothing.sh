#!/usr/bin/env bash
# with-keyring.sh in each of its settings leaves nothing in TMPDIR (its keyring, home and runtime
# folders go when it ends) and ends as the program it ran ended.
set -u
script="$(dirname "$0")/with-keyring.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vexa5-keyring-check-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
for mode in store locked nobus; do
  for program in true false; do
    TMPDIR="$tmp" "$script" "$mode" "$program"
    rc=$?
    expected=0
    [ "$program" = false ] && expected=1
    if [ "$rc" != "$expected" ]; then
      echo "with-keyring.sh $mode $program: exit $rc, not $expected"
      failed=1
    fi
    left=$(ls -A "$tmp")
    if [ -n "$left" ]; then
      echo "with-keyring.sh $mode $program left in TMPDIR: $left"
      failed=1
      rm -rf "${tmp:?}"/* "${tmp:?}"/.[!.]* 2>/dev/null
    fi
  done
done
exit $failed
