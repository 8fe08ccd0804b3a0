#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the program.
# Unless KQ7400_COM1 names the device of COM1, the program runs against the simulated KQ-7400
# on a pseudo-terminal, which is stopped again when the program ends.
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
app_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=""
    fi
    if [ -n "$sim_out" ]; then rm -f "$sim_out"; fi
}
# Interrupted, killed or its terminal closed: the program and the simulated device go too,
# then the script ends by the same signal.
on_signal() {
    # A program started in the background ignores SIGINT: TERM ends it whatever came in.
    if [ -n "$app_pid" ]; then kill -TERM "$app_pid" 2>/dev/null || true; fi
    cleanup
    trap - "$1" EXIT
    kill "-$1" $$
}
trap cleanup EXIT
trap 'on_signal INT' INT
trap 'on_signal TERM' TERM
trap 'on_signal HUP' HUP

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

# In the background, so that a signal reaches the traps while the program runs.
"$root/build/bin/kq7400" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
