#!/usr/bin/env bash
# Configures and builds ORVA into build/ (or the folder given as $1, with extra CMake options after it).
# A normal build takes Debian's compiler and linker flags with all hardening on (fortified
# functions, stack protector, read-only relocations, immediate binding), as a Debian package is
# built; the sanitizer and fuzz builds keep their own (fortification wants optimisation and
# fights the sanitizers' interceptors), and ORVA_DEBIAN_FLAGS=0 leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
flags=()
if [ "${ORVA_DEBIAN_FLAGS:-1}" != "0" ] && command -v dpkg-buildflags >/dev/null &&
    [[ " $* " != *" -DORVA_SANITIZE=ON "* && " $* " != *" -DORVA_FUZZ=ON "* ]]; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    # Given on every run, so that a folder configured before takes them too.
    flags=(-DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
           -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags")
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" "$@" >/dev/null
cmake --build "$dir"
