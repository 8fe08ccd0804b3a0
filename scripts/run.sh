#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the program.
# With no serial device for COM1 (KQ7400_COM1 unset and /dev/ttyS0 not usable), or with
# KQ7400_SIM=1, the program runs against the simulated KQ-7400 on a pseudo-terminal, which is
# stopped again when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, and the program" >&2
    echo "run.sh: needs one. Start it from a desktop session, or on a virtual display:" >&2
    echo "run.sh:     xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

# A port is usable when it opens for reading and writing. An open that hangs (a real port
# waiting for its carrier) counts as usable: the program opens without waiting.
port_usable() {
    local rc=0
    timeout 3 bash -c 'exec 3<>"$1"' _ "$1" 2>/dev/null || rc=$?
    [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ]
}

sim_pid=""
sim_out=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    if [ -n "$sim_out" ]; then rm -f "$sim_out"; fi
}
trap cleanup EXIT

if [ "${KQ7400_SIM:-}" = 1 ] || { [ -z "${KQ7400_COM1:-}" ] && ! port_usable /dev/ttyS0; }; then
    sim_out=$(mktemp)
    "$root/build/bin/kq7400-sim" --pace >"$sim_out" &
    sim_pid=$!
    pty=""
    for _ in $(seq 100); do
        if [ "$(wc -l <"$sim_out")" -ge 1 ]; then
            pty=$(head -n 1 "$sim_out")
            break
        fi
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$pty" ]; then
        echo "run.sh: the simulated KQ-7400 did not start" >&2
        exit 1
    fi
    export KQ7400_COM1=$pty
    if [ "${KQ7400_SIM:-}" = 1 ]; then
        reason="KQ7400_SIM=1"
    else
        reason="no serial device for COM1"
    fi
    echo "run.sh: $reason: the program runs against the simulated KQ-7400 on $pty"
    echo "run.sh: (paced at 9600 bit/s); choose Comport 1 at login."
fi

"$root/build/bin/kq7400" "$@"
