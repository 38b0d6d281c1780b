#!/bin/sh
# Runs a test on an X display of its own (Xvfb) that a real window manager
# (openbox) manages, so the test meets windows as on a desktop: framed, and
# with the delay before the window manager reports a frame. Where Xvfb or
# openbox is missing or does not start, the test runs offscreen with
# WINDOW_MANAGER_TEST_SKIP saying why, and skips (under CI it fails).
dir=$(mktemp -d "${TMPDIR:-/tmp}/stripmonitor-wm.XXXXXX") || exit 1
xvfb_pid=
openbox_pid=
cleanup() {
  if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

run_offscreen() {
  why=$1
  shift
  WINDOW_MANAGER_TEST_SKIP="$why" QT_QPA_PLATFORM=offscreen "$@"
  exit $?
}

# Waits until a file exists with content, for 60 s at most; gives up at once
# when the process that should write it has gone.
wait_for_file() {
  tries=0
  while [ ! -s "$1" ]; do
    kill -0 "$2" 2>/dev/null || return 1
    tries=$((tries + 1))
    [ "$tries" -gt 600 ] && return 1
    sleep 0.1
  done
}

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || run_offscreen "$tool is not installed" "$@"
done

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
wait_for_file "$dir/display" "$xvfb_pid" ||
  run_offscreen "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")" "$@"
DISPLAY=:$(cat "$dir/display")
export DISPLAY

# openbox runs its start-up command once it manages the screen: windows
# mapped from then on get their frames.
openbox --sm-disable --startup "sh -c 'echo yes >\"$dir/managing\"'" >"$dir/openbox.log" 2>&1 &
openbox_pid=$!
wait_for_file "$dir/managing" "$openbox_pid" ||
  run_offscreen "openbox did not start: $(tail -n 3 "$dir/openbox.log")" "$@"

QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
