#!/usr/bin/env bash
# Benchmark: a whole-process `orva-cli read` through each simulated PCI card with line-time
# emulation, as a ratio to the line-time limit (58 transactions, each a request and a reply of 10
# characters at 12 bits plus the converter's turnaround; for the PCI-7730 also the 2 x 20 ms its
# reset takes at every opening), and the process's CPU time over its run time.
# Usage: bench/bench_pci.sh [build dir] [runs]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
export LD_LIBRARY_PATH="$build/lib/sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
turnaround_us=1000
export VEXTU_OX9162_SIM="line-time; turnaround=$turnaround_us"
export VEXTU_OX952_SIM="line-time; turnaround=$turnaround_us"
TIMEFORMAT='%R %U %S'
n=58  # identification (3) plus 55 register reads

for iface in pci7730 pci7734u; do
    if [ "$iface" = pci7730 ]; then reset_us=40000; else reset_us=0; fi
    for rate in 9600 115200; do
        best=""
        cpu=""
        for _ in $(seq "$runs"); do
            t=$( { time "$build/bin/orva-cli" --interface "$iface" --baud "$rate" read KX-3916 \
                       > /dev/null; } 2>&1 )
            read -r wall user sys <<< "$t"
            us=$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000000 }')
            if [ -z "$best" ] || [ "$us" -lt "$best" ]; then
                best=$us
                cpu=$(awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) / w * 100 }')
            fi
        done
        limit=$(( n * (20 * 12 * 1000000 / rate + turnaround_us) + reset_us ))
        awk -v i="$iface" -v r="$rate" -v b="$best" -v l="$limit" -v c="$cpu" 'BEGIN {
            printf "read %-8s %6d Bd: best of runs %7.1f ms, line-time limit %7.1f ms, ratio %.3f, process CPU %s %%\n",
                   i, r, b / 1000, l / 1000, b / l, c }'
    done
done
