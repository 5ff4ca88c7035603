#!/usr/bin/env bash
# Runs a test program of the proxy password with or without a secret store.
#   with-keyring.sh store <program> [args]: a private session bus (dbus-run-session) with a
#       gnome-keyring daemon unlocked by a test password, HOME, XDG folders and XDG_RUNTIME_DIR
#       in a fresh private folder, so the user's own keyring is never touched;
#   with-keyring.sh locked <program> [args]: the same daemon with its collection locked again
#       and no display for the prompter that would unlock it: it answers reads ("no such entry")
#       and refuses writes;
#   with-keyring.sh nobus <program> [args]: no session bus at all (a missing socket).
# The program learns the mode from VX_KEYRING. When the daemon cannot start, the tests are
# skipped with the reason, except under CI=true, where that fails.
set -u
mode=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/vexa5-keyring-XXXXXX")
# The folder goes when this shell ends, so the shell stays to the end: it runs the program and
# the bus as children and never replaces itself with them.
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home/.local/share" "$dir/home/.config" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" XDG_CONFIG_HOME="$dir/home/.config"
export XDG_CACHE_HOME="$dir/home/.cache"
export XDG_RUNTIME_DIR="$dir/runtime"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Without a daemon: fail under CI, else let the program skip its tests with the reason.
cannot() {
  local reason=$1
  shift
  if [ "${CI:-}" = "true" ]; then
    echo "with-keyring.sh: $reason" >&2
    exit 1
  fi
  VX_KEYRING="skip:$reason" "$@"
  exit $?
}

if [ "$mode" = "nobus" ]; then
  DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" VX_KEYRING=nobus "$@"
  exit $?
fi

for tool in dbus-run-session dbus-send gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null 2>&1 || cannot "$tool is not installed" "$@"
done

# A prompter of the keyring must never open on a real display.
unset DISPLAY WAYLAND_DISPLAY
export -f cannot
export VX_KEYRING_MODE=$mode
dbus-run-session -- bash -c '
  printf "%s" "vexa5-test-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$daemon" 2>/dev/null || cannot "gnome-keyring-daemon did not start" "$@"
  if [ "$VX_KEYRING_MODE" = locked ]; then
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null ||
      cannot "the keyring could not be locked" "$@"
  fi
  VX_KEYRING=$VX_KEYRING_MODE "$@"
  rc=$?
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  exit $rc
' keyring "$@"
exit $?
