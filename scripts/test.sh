#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test.
# With --sanitize the same tests run once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

if [ "${1:-}" = "--sanitize" ]; then
    dir="$root/build-sanitize"
    "$root/scripts/build.sh" "$dir" -DKQ_SANITIZE=ON -DKQ_BENCH=OFF
    # The browser engine's own code frees some objects through a base of another size; that
    # mismatch lies in the distribution's library, not in this program.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0
    export UBSAN_OPTIONS=print_stacktrace=1
else
    dir="$root/build"
    "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
