#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the program.
# Unless KQ7400_COM1 names the device of COM1, the program runs against the simulated KQ-7400
# on a pseudo-terminal, which is stopped again when the program ends. Likewise, unless
# KQ7400_MODEM1 names a modem, a simulated modem with a KQ-7400 behind it serves modem calls.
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

sim_pid=""
sim_out=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    if [ -n "$sim_out" ]; then rm -f "$sim_out"; fi
    if [ -n "${modem_pid:-}" ]; then
        kill "$modem_pid" 2>/dev/null || true
        wait "$modem_pid" 2>/dev/null || true
        modem_pid=""
    fi
    if [ -n "${modem_out:-}" ]; then rm -f "$modem_out"; fi
}
trap cleanup EXIT

if [ -z "${KQ7400_MODEM1:-}" ]; then
    modem_out=$(mktemp)
    "$root/build/bin/kq7400-sim" --modem --pace --program "$root/build/bin/default.pgm" \
        >"$modem_out" &
    modem_pid=$!
    for _ in $(seq 100); do
        if [ "$(wc -l <"$modem_out")" -ge 1 ] || ! kill -0 "$modem_pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    modem_pty=$(head -n 1 "$modem_out")
    if [ -z "$modem_pty" ]; then
        echo "run.sh: the simulated modem did not start" >&2
        exit 1
    fi
    export KQ7400_MODEM1=$modem_pty
    echo "run.sh: KQ7400_MODEM1 is not set: modem calls go to a simulated modem on $modem_pty;"
    echo "run.sh: dial 5551234 for the simulated KQ-7400 (5550001 is busy, 5550002 has no"
    echo "run.sh: dial tone, 5550003 does not answer); kill -USR1 $modem_pid makes the KQ-7400"
    echo "run.sh: call in, kill -USR2 $modem_pid makes it hang up."
fi

if [ -z "${KQ7400_COM1:-}" ]; then
    sim_out=$(mktemp)
    "$root/build/bin/kq7400-sim" --pace --program "$root/build/bin/default.pgm" >"$sim_out" &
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
    echo "run.sh: KQ7400_COM1 is not set: the program runs against the simulated KQ-7400 on $pty"
    echo "run.sh: (paced at 9600 bit/s); choose Comport 1 at login."
fi

"$root/build/bin/kq7400" "$@"
