#!/bin/sh
# Runs a keyring test in a session of its own, in a fresh home removed
# afterwards, so the user's keyring is never touched and every run starts
# empty. The first argument picks the session; the test reads it from
# KEYRING_TEST_WORLD:
#   keyring       a private session bus with an unlocked gnome-keyring
#   nobus         no session bus at all
#   noservice     a private session bus on which no Secret Service can start
#   nocollection  a private session bus whose gnome-keyring has no keyring to
#                 store into and cannot ask the user for one
#   locked        a private session bus whose gnome-keyring holds a login
#                 keyring that stays locked: nobody can be asked to unlock it
# Where a tool the session needs is missing, KEYRING_TEST_SKIP says which and
# the test skips.
world=$1
shift

home=$(mktemp -d "${TMPDIR:-/tmp}/stripmonitor-keyring.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime" KEYRING_TEST_WORLD="$world"
# gnome-keyring must never reach a real display to ask for a password.
unset DISPLAY WAYLAND_DISPLAY

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      export KEYRING_TEST_SKIP="$tool is not installed"
      return 1
    fi
  done
}

case "$world" in
keyring)
  if need dbus-run-session gnome-keyring-daemon; then
    dbus-run-session -- sh -c '
      echo -n stripmonitor-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
      gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 &&
      exec "$@"' keyring "$@"
  else
    "$@"
  fi
  ;;
nobus)
  DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
  ;;
noservice)
  if need dbus-run-session; then
    # A bus that knows no services to start, so no Secret Service either.
    cat >"$home/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-run-session --config-file="$home/bus.conf" -- "$@"
  else
    "$@"
  fi
  ;;
locked)
  if need dbus-run-session gnome-keyring-daemon; then
    # One session makes the login keyring; it stays locked in the next.
    dbus-run-session -- sh -c '
      echo -n stripmonitor-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
      gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1'
    dbus-run-session -- sh -c '
      gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 &&
      exec "$@"' locked "$@"
  else
    "$@"
  fi
  ;;
nocollection)
  if need dbus-run-session gnome-keyring-daemon; then
    dbus-run-session -- sh -c '
      gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 &&
      exec "$@"' nocollection "$@"
  else
    "$@"
  fi
  ;;
*)
  echo "unknown keyring session: $world" >&2
  exit 2
  ;;
esac
