#!/usr/bin/env bash
# Benchmark: a whole-process `orva-cli read` and `write` against orva-sim with line-time emulation,
# as a ratio to the line-time limit (every request and reply character at 12 bits, plus the
# simulator's turnaround per transaction). Usage: bench/bench_sequences.sh [build dir] [runs]
set -euo pipefail
bin="${1:-build}/bin"
runs="${2:-5}"
link="${TMPDIR:-/tmp}/orva-bench-com"
turnaround_ms=1

for rate in 9600 115200; do
    "$bin/orva-sim" --precise --baud "$rate" --turnaround "$turnaround_ms" --link "$link" > /dev/null &
    sim=$!
    for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
    "$bin/orva-cli" --device "$link" --baud "$rate" read KX-3916 --json > /tmp/orva-bench.json
    for cmd in read write; do
        # identification (3) plus 55 reads, or 59 writes each read back
        if [ "$cmd" = read ]; then n=58; else n=$((3 + 2 * 59)); fi
        if [ "$cmd" = read ]; then
            args=(read KX-3916)
        else
            args=(write KX-3916 /tmp/orva-bench.json)
        fi
        # bench_run starts the program without a shell fork and gives the best and median run
        read -r best median _ <<< "$("$bin/bench_run" "$runs" "$bin/orva-cli" --device "$link" \
                                       --baud "$rate" "${args[@]}")"
        # limit in microseconds: n transactions of 20 characters at 12 bits, plus turnaround
        limit=$(( n * (20 * 12 * 1000000 / rate + turnaround_ms * 1000) ))
        awk -v c="$cmd" -v r="$rate" -v b="$best" -v m="$median" -v l="$limit" 'BEGIN {
            printf "%-5s %6d Bd: line-time limit %8.1f ms; best %8.1f ms, ratio %.3f; median %8.1f ms, ratio %.3f\n",
                   c, r, l / 1000, b / 1000, b / l, m / 1000, m / l }'
    done
    kill "$sim"
    wait "$sim" 2>/dev/null || true
done
