#!/usr/bin/env bash
# Compares the request path of two builds: runs bench_link and bench_lan of each in turn, N rounds,
# and prints each one's median ratio to the bare exchange, its range and the median time per request.
# Usage: bench/compare_request_path.sh OLD_BIN_DIR NEW_BIN_DIR [ROUNDS] [REQUESTS]
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BIN_DIR NEW_BIN_DIR [ROUNDS] [REQUESTS]" >&2
    exit 2
fi
declare -A dirs=([old]=$1 [new]=$2)
rounds=${3:-15} requests=${4:-20000}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for _ in $(seq "$rounds"); do
    for which in old new; do
        dir=${dirs[$which]}
        out=$("$dir/bench_link" "$requests" 2>&1)
        ratio=$(printf '%s\n' "$out" | sed -n 's/^ratio: //p')
        us=$(printf '%s\n' "$out" | sed -n 's/.*failed: \([0-9.]*\) us per request/\1/p')
        echo "$which link $ratio $us" >>"$results"
        out=$("$dir/bench_lan" "$requests" 2>&1)
        us=$(printf '%s\n' "$out" | sed -n 's/.*failed: \([0-9.]*\) us per request/\1/p')
        plain=$(printf '%s\n' "$out" | sed -n 's/.*: \([0-9.]*\) us per round trip/\1/p')
        echo "$which lan $(awk -v a="$us" -v b="$plain" 'BEGIN { printf "%.3f", a / b }') $us" >>"$results"
    done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for which in old new; do
    for bench in link lan; do
        ratios=$(awk -v w="$which" -v b="$bench" '$1 == w && $2 == b { print $3 }' "$results")
        times=$(awk -v w="$which" -v b="$bench" '$1 == w && $2 == b { print $4 }' "$results")
        low=$(printf '%s\n' "$ratios" | sort -n | sed -n '1p')
        high=$(printf '%s\n' "$ratios" | sort -n | sed -n '$p')
        echo "$which bench_$bench: median ratio $(printf '%s\n' "$ratios" | median)" \
            "(range $low-$high), median $(printf '%s\n' "$times" | median) us per request"
    done
done
