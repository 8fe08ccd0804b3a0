#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the program.
# Unless KQ7400_COM1 names the device of COM1, the program runs against the simulated KQ-7400
# on a pseudo-terminal, and unless KQ7400_MODEM1 names a modem, a simulated modem with a
# KQ-7400 behind it serves the modem calls; both are stopped again when the program ends.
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
modem_pid=""
modem_out=""
cleanup() {
    for pid in "$sim_pid" "$modem_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$sim_out" ]; then rm -f "$sim_out"; fi
    if [ -n "$modem_out" ]; then rm -f "$modem_out"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the simulated device program with the given options, its output in a new temporary
# file; sets started_pid, started_out and started_pty (empty when no terminal path came within
# ten seconds or the program ended first).
start_sim() {
    started_out=$(mktemp)
    "$root/build/bin/kq7400-sim" "$@" >"$started_out" &
    started_pid=$!
    started_pty=""
    for _ in $(seq 100); do
        if [ "$(wc -l <"$started_out")" -ge 1 ]; then
            started_pty=$(head -n 1 "$started_out")
            return
        fi
        kill -0 "$started_pid" 2>/dev/null || return
        sleep 0.1
    done
}

if [ -z "${KQ7400_COM1:-}" ]; then
    start_sim --pace --program "$root/build/bin/default.pgm"
    sim_pid=$started_pid
    sim_out=$started_out
    if [ -z "$started_pty" ]; then
        echo "run.sh: the simulated KQ-7400 did not start" >&2
        exit 1
    fi
    export KQ7400_COM1=$started_pty
    echo "run.sh: KQ7400_COM1 is not set: the program runs against the simulated KQ-7400 on $KQ7400_COM1"
    echo "run.sh: (paced at 9600 bit/s); choose Comport 1 at login."
fi

if [ -z "${KQ7400_MODEM1:-}" ]; then
    start_sim --modem --pace --program "$root/build/bin/default.pgm"
    modem_pid=$started_pid
    modem_out=$started_out
    if [ -z "$started_pty" ]; then
        echo "run.sh: the simulated modem did not start" >&2
        exit 1
    fi
    export KQ7400_MODEM1=$started_pty
    echo "run.sh: KQ7400_MODEM1 is not set: modem calls go to a simulated modem on $KQ7400_MODEM1;"
    echo "run.sh: dial 5551234 for the simulated KQ-7400 (5550001 is busy, 5550002 has no"
    echo "run.sh: dial tone, 5550003 does not answer); kill -USR1 $modem_pid makes the KQ-7400"
    echo "run.sh: call in, kill -USR2 $modem_pid makes it hang up."
fi

"$root/build/bin/kq7400" "$@"
