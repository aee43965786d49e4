#!/usr/bin/env bash
# Benchmark: a whole-process `orva-cli read` through each simulated PCI card with line-time
# emulation, as a ratio to the line-time limit (58 transactions, each a request and a reply of 10
# characters at 12 bits plus the converter's turnaround; for the PCI-7730 also the 2 x 20 ms its
# reset takes at every opening), and the process's CPU time over its run time. Best and median of
# the runs; for scale, the same for a process that only starts and ends (`orva-cli --help`).
# The program runs as a portable copy in a temporary folder whose ORVA.ini names the simulated
# card libraries ([Libraries]), as an installed card library would be found without
# LD_LIBRARY_PATH; the runs at 115200 Bd are repeated with LD_LIBRARY_PATH for comparison (the
# loader then looks for every library of the program in that folder first).
# Usage: bench/bench_pci.sh [build dir] [runs]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
runs="${2:-11}"
turnaround_us=1000
export VEXTU_OX9162_SIM="line-time; turnaround=$turnaround_us"
export VEXTU_OX952_SIM="line-time; turnaround=$turnaround_us"
n=58  # identification (3) plus 55 register reads

portable="$(mktemp -d)"
trap 'rm -rf "$portable"' EXIT
cp "$build/bin/orva-cli" "$portable/"
printf '[Libraries]\nOX9162=%s\nOX952=%s\n' "$build/lib/sim/libvextu_ox9162.so" \
    "$build/lib/sim/libvextu_ox952.so" > "$portable/ORVA.ini"

# Runs a command $runs times (through bench_run, so that no shell fork is counted); prints the
# best and the median wall time in microseconds and the CPU share of the best run.
measure() {
    "$build/bin/bench_run" "$runs" "$@"
}

read -r best median _ <<< "$(measure "$portable/orva-cli" --help)"
awk -v b="$best" -v m="$median" 'BEGIN {
    printf "start and end only (orva-cli --help): best %.1f ms, median %.1f ms\n", b / 1000, m / 1000 }'

report() {  # label interface rate command...
    local label=$1 iface=$2 rate=$3 reset_us=0
    shift 3
    [ "$iface" = pci7730 ] && reset_us=40000
    read -r best median cpu <<< "$(measure "$@" --interface "$iface" --baud "$rate" read KX-3916)"
    limit=$(( n * (20 * 12 * 1000000 / rate + turnaround_us) + reset_us ))
    awk -v t="$label" -v i="$iface" -v r="$rate" -v b="$best" -v m="$median" -v l="$limit" -v c="$cpu" 'BEGIN {
        printf "read %-8s %6d Bd%s: line-time limit %7.1f ms; best %7.1f ms, ratio %.3f; median %7.1f ms, ratio %.3f; process CPU %s %%\n",
               i, r, t, l / 1000, b / 1000, b / l, m / 1000, m / l, c }'
}

for iface in pci7730 pci7734u; do
    for rate in 9600 115200; do
        report "" "$iface" "$rate" "$portable/orva-cli"
    done
done
for iface in pci7730 pci7734u; do
    report " (LD_LIBRARY_PATH)" "$iface" 115200 env LD_LIBRARY_PATH="$build/lib/sim" \
        "$build/bin/orva-cli"
done
