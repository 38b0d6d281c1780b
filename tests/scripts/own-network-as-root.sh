#!/bin/sh
# As own-network.sh, for tests that also start programs needing the real root
# (smbd refuses to work as the root of a user namespace): run as root, the
# test gets a network namespace of its own without a user namespace. Run as
# anyone else it falls back to own-network.sh, and the test says what it skips.
if [ "$(id -u)" = 0 ] && unshare --net true 2>/dev/null && command -v ip >/dev/null 2>&1; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec sh "$(dirname "$0")/own-network.sh" "$@"
