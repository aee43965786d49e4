#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and runs each for a
# fixed time, starting from the seed corpus in tests/fuzz/corpus/. New inputs go to a temporary
# folder, so the repository stays as it is.
# Usage: scripts/fuzz.sh [SECONDS per target, default 20] [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not installed, skipped"
    exit 0
fi
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DORVA_FUZZ=ON -DORVA_GUI=OFF \
    -DORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd build-fuzz/bin && ls fuzz_*))
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
    mkdir -p "$work/$t" "tests/fuzz/corpus/$t"
    echo "fuzz: $t for ${seconds} s"
    (cd "$work" && "$OLDPWD/build-fuzz/bin/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$t-" "$work/$t" "$OLDPWD/tests/fuzz/corpus/$t" 2>&1) \
        > "$work/$t.log" || { cat "$work/$t.log"; cp "$work/$t"-* . 2>/dev/null || true
                              echo "fuzz: $t FAILED (crash input copied here)"; exit 1; }
    stats=$(grep -E "^stat::number_of_executed_units|^stat::new_units_added|Done [0-9]+ runs" \
                 "$work/$t.log" || true)
    echo "${stats//$'\n'/ }"
done
echo "fuzz: every target ran without a finding"
echo "fuzz: ${#targets[@]} passed, 0 failed"
