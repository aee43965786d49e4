#!/usr/bin/env bash
# Benchmark: `orva-cli fleet backup` of four converters on four lines against reading one, with
# the simulator's line timing, as a ratio (lines run side by side, so it stays near 1).
# Usage: bench/bench_fleet.sh [build dir] [runs] [rate]
set -euo pipefail
bin="${1:-build}/bin"
runs="${2:-5}"
rate="${3:-9600}"
dir=$(mktemp -d "${TMPDIR:-/tmp}/orva-bench-fleet.XXXXXX")
sims=()
cleanup() {
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT

entries=""
for n in 1 2 3 4; do
    "$bin/orva-sim" --baud "$rate" --turnaround 1 --ident "KX-3916 1.00" --link "$dir/kx$n" \
        > /dev/null &
    sims+=($!)
    [ -n "$entries" ] && entries+=","
    entries+="{\"name\": \"kx$n\", \"model\": \"KX-3916\", \"link\": {\"device\": \"$dir/kx$n\"}}"
done
for n in 1 2 3 4; do
    for _ in $(seq 50); do [ -e "$dir/kx$n" ] && break; sleep 0.1; done
done
printf '{"defaults": {"link": {"baud": %d}}, "converters": [%s]}\n' "$rate" "$entries" \
    > "$dir/inventory.json"

# bench_run prints the best and the median wall time (µs) of the runs
read -r one_best one_median _ <<< "$("$bin/bench_run" "$runs" "$bin/orva-cli" --device "$dir/kx1" \
                                       --baud "$rate" read KX-3916 --json)"
read -r four_best four_median _ <<< "$("$bin/bench_run" "$runs" "$bin/orva-cli" fleet backup \
                                         "$dir/inventory.json" --out "$dir/backups")"
awk -v r="$rate" -v ob="$one_best" -v om="$one_median" -v fb="$four_best" -v fm="$four_median" 'BEGIN {
    printf "%d Bd: read of one %8.1f ms best, %8.1f ms median\n", r, ob / 1000, om / 1000
    printf "%d Bd: fleet backup of four on four lines %8.1f ms best (ratio %.3f), %8.1f ms median (ratio %.3f)\n",
           r, fb / 1000, fb / ob, fm / 1000, fm / om }'
