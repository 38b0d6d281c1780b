#!/bin/sh
# Runs a test in a network namespace of its own, with only a loopback
# interface, so the strips' fixed ports it binds cannot collide with a
# monitor or strip simulator running on this machine, nor with other tests.
# Root needs no user namespace for it, and keeps the real root that smbd
# wants (a chroot allows no user namespace anyway); anyone else gets one.
# Where the system allows no such namespace the test runs as it is, except
# under CI (STRIPMONITOR_CI set), where that is a failure.
command -v ip >/dev/null 2>&1 && command -v unshare >/dev/null 2>&1 && {
  if [ "$(id -u)" = 0 ] && unshare --net true 2>/dev/null; then
    exec unshare --net sh -c 'ip link set lo up && exec "$@"' own-network "$@"
  fi
  if unshare --user --map-root-user --net true 2>/dev/null; then
    exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' own-network "$@"
  fi
}
if [ -n "${STRIPMONITOR_CI:-}" ]; then
  echo "own-network.sh: no network namespace of its own here (unshare, ip or the permission missing): needed under CI" >&2
  exit 1
fi
exec "$@"
