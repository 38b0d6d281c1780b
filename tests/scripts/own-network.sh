#!/bin/sh
# Runs a test in a network namespace of its own, with only a loopback
# interface, so the strips' fixed ports it binds cannot collide with a
# monitor or strip simulator running on this machine, nor with other tests.
# Where the system allows no such namespace the test runs as it is.
if unshare --user --map-root-user --net true 2>/dev/null && command -v ip >/dev/null 2>&1; then
  exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec "$@"
