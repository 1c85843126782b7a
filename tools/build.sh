#!/usr/bin/env bash
# Builds the player with the loopback profile used by the tests and the demo: the service and
# download hosts are names under .test that only the stand-in service (as HTTP proxy) answers for.
# BUILD_DIR and JOBS override the build folder and the number of parallel jobs, TARGETS (names separated by
# spaces) builds only those; arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_SERVICE_URL=http://app.velmora.test -DVELMORA_HELP_HOST=help.velmora.test \
    -DVELMORA_WEB_HOST=www.velmora.test -DVELMORA_DL_DOMAIN=velmora.test "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
