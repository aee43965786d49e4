#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

scripts/build.sh build
(cd build && ctest --output-on-failure -j"$jobs")
scripts/package.sh build

if [ "${ORVA_SKIP_SANITIZERS:-0}" != "1" ]; then
    scripts/build.sh build-asan -DORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    (cd build-asan && ctest --output-on-failure -j"$jobs")
fi

if [ "${ORVA_SKIP_FUZZ:-0}" != "1" ]; then
    scripts/fuzz.sh "${ORVA_FUZZ_SECONDS:-20}"
fi
