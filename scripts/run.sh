#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop program. Without a converter attached it
# first starts the converter simulator and maps COM1 to it in build/bin/ORVA.ini.
# Usage: scripts/run.sh [--no-sim]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build

ini=build/bin/ORVA.ini
link="${TMPDIR:-/tmp}/orva-sim-com1"
if [ "${1:-}" != "--no-sim" ]; then
    build/bin/orva-sim --link "$link" > /tmp/orva-sim.out &
    sim=$!
    trap 'kill $sim 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [ -s /tmp/orva-sim.out ] && break; sleep 0.1; done
    echo "Converter simulator on $(head -n1 /tmp/orva-sim.out), reached as COM1 through $link"
    if ! grep -q '^\[Ports\]' "$ini" 2>/dev/null; then
        printf '\n[Ports]\nCOM1=%s\n' "$link" >> "$ini"
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under xvfb-run (nothing will be visible)."
    xvfb-run -a build/bin/orva
else
    build/bin/orva
fi
