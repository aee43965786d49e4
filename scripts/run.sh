#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop program. Without a converter attached it
# first starts a simulated converter behind every link (standard COM port, Modbus COM port,
# USB-7730 module, KX-7730 LAN module on loopback, the two PCI cards' simulated libraries), maps
# them in build/bin/ORVA.ini and shows the connection dialog's full interface list, so each link
# can be tried from the dialog.
# Usage: scripts/run.sh [--no-sim]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build

ini=build/bin/ORVA.ini
tmp="${TMPDIR:-/tmp}/orva-sim.$$"
udp_port=47730

# Sets KEY=VALUE in [SECTION] of the settings file, adding the section or the key when missing.
set_key() {
    local section=$1 key=$2 value=$3
    touch "$ini"
    awk -v s="[$section]" -v k="$key" -v v="$value" '
        function flush() { if (in_s && !done) { print k "=" v; done = 1 } }
        /^\[/ { flush(); in_s = ($0 == s); seen = seen || in_s }
        in_s && index($0, k "=") == 1 { if (!done) print k "=" v; done = 1; next }
        { print }
        END { flush(); if (!seen) { print ""; print s; print k "=" v } }
    ' "$ini" > "$ini.new" && mv "$ini.new" "$ini"
}

# Everything started here ends with the script, however it ends (SIGTERM, Ctrl-C, a closed
# terminal): the simulators, the desktop program and the X server that xvfb-run made for it.
sims=()
app=""
stop_all() {
    if [ -n "$app" ]; then
        kill -TERM -- "-$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
    fi
    [ ${#sims[@]} -eq 0 ] || kill "${sims[@]}" 2>/dev/null || true
    rm -rf "$tmp"
}
trap stop_all EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Starts one simulator; waits for the first line of its output (its terminal, or its address).
start_sim() {
    local name=$1
    shift
    build/bin/orva-sim "$@" > "$tmp/$name.out" 2> "$tmp/$name.err" &
    sims+=($!)
    for _ in $(seq 50); do [ -s "$tmp/$name.out" ] && break; sleep 0.1; done
}

if [ "${1:-}" != "--no-sim" ]; then
    mkdir -p "$tmp"
    start_sim com --link "$tmp/com1"
    start_sim mcom --envelope --link "$tmp/com2"
    start_sim usb --usb7730 --sysroot "$tmp/usbroot"
    start_sim lan --udp "127.0.0.1:$udp_port"
    export ORVA_SYSROOT="$tmp/usbroot"
    # The simulated PCI card libraries stand in for the makers' (cards at bus 1 slot 4, bus 2
    # slot 5); only for this run, nothing of it goes into the settings file.
    export LD_LIBRARY_PATH="$PWD/build/lib/sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

    set_key COMx Port 1
    set_key Ports COM1 "$tmp/com1"
    set_key Ports COM2 "$tmp/com2"
    set_key "Modbus COMx" "Číslo portu" 2
    set_key KX-7730 "IP adresa" 127.0.0.1
    set_key KX-7730 "UDP port" "$udp_port"
    set_key Connection ShowInterfaces 1

    echo "Simulated converters:"
    echo "  Standardní COMx  COM port 1 = $tmp/com1 ($(head -n1 "$tmp/com.out"))"
    echo "  Modbus COMx      COM port 2 = $tmp/com2 ($(head -n1 "$tmp/mcom.out"))"
    echo "  USB-7730         the first module found ($(head -n1 "$tmp/usb.out"), ORVA_SYSROOT=$ORVA_SYSROOT)"
    echo "  KX-7730          127.0.0.1, UDP port $udp_port"
    echo "  PCI-7730         simulated card at bus 1, slot 4 (the first found)"
    echo "  PCI-7734U        simulated card at bus 2, slot 5, a converter on each EUART"
fi

# The program runs in a process group of its own, so that a stop reaches xvfb-run's X server too.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under xvfb-run (nothing will be visible)."
    setsid xvfb-run -a build/bin/orva &
else
    setsid build/bin/orva &
fi
app=$!
wait "$app"
