#!/usr/bin/env bash
# Builds the player and its tests with sanitizers into a folder of their own and runs the whole suite there:
#   bash tools/sanitize.sh              AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)
#   bash tools/sanitize.sh thread       ThreadSanitizer on the threaded tests (build-tsan)
# Extra arguments go to ctest (e.g. -R tst_decoder). Any report fails the test that made it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}
[ $# -gt 0 ] && shift
case "$kind" in
address)
    sanitizers=address,undefined
    build=${BUILD_DIR:-$top/build-asan}
    # Leak checking stays off: Qt, fontconfig and D-Bus keep process-long allocations they never free, and
    # the reports at exit would bury real faults. Memory errors and undefined behaviour are what this run is
    # for.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
thread)
    sanitizers=thread
    build=${BUILD_DIR:-$top/build-tsan}
    # Debian's Qt, GLib, PulseAudio and FFmpeg are not built for the checker: it cannot see their locks, so
    # their own accesses through its interceptors (copies, frees) are left out, and every access made by our
    # code is checked. Where our threads hand values over through Qt, engine/HandOver makes that order visible.
    export TSAN_OPTIONS="halt_on_error=1:ignore_noninstrumented_modules=1:second_deadlock_stack=1:suppressions=$top/tools/tsan.supp"
    # The checker reads the module list again at every dlopen, and ALSA's device listing (Qt's audio device
    # list asks it at every lesson start) opens its plug-ins dozens of times; the tests' sound goes through the
    # sound server, so ALSA is given an empty configuration.
    export ALSA_CONFIG_PATH=$top/tools/alsa-empty.conf
    # The programs whose threads share data: the engine, the download worker, the download list, the text
    # pages' picture decoder, and the player window over all of them.
    threaded=(tst_player tst_decoder tst_downloader tst_sdownloader tst_downloads tst_text tst_playerwindow)
    ;;
*)
    echo "usage: $0 [address|thread] [ctest arguments]" >&2
    exit 2
    ;;
esac
if [ "$kind" = thread ]; then
    # Only what the run needs: the rest of the suite has no threads of its own.
    TARGETS="${threaded[*]}" BUILD_DIR=$build bash "$top/tools/build.sh" -DVELMORA_SANITIZE=$sanitizers \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
    [ $# -gt 0 ] || set -- -R "^($(IFS='|'; echo "${threaded[*]}"))\$"
else
    BUILD_DIR=$build bash "$top/tools/build.sh" -DVELMORA_SANITIZE=$sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cd "$build"
# One test at a time: the checked build is slow enough that timing-bound scenarios need the machine.
# Every test runs once: a test that fails only sometimes is a fault of the program or of the test.
bash "$top/tools/session.sh" ctest --output-on-failure -j"${TEST_JOBS:-1}" --timeout 900 "$@"
