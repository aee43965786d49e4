#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build/) and checks it: the files it
# must hold, its description, lintian (no error, no warning), and the programs run from an
# unpacked copy (orva-cli --help; orva-sim answering orva-cli identify).
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
scripts/build.sh "$dir"
rm -rf "$dir/pkg"
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/pkg/orva_*.deb)
echo "package: $deb ($(du -h "$deb" | cut -f1))"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=0
for f in ./usr/bin/orva ./usr/bin/orva-cli ./usr/bin/orva-sim \
         ./usr/lib/orva/sim/libftd2xx.so ./usr/lib/orva/sim/libvextu_ox9162.so \
         ./usr/lib/orva/sim/libvextu_ox952.so \
         ./usr/share/applications/orva.desktop ./usr/share/icons/hicolor/scalable/apps/orva.svg \
         ./usr/share/man/man1/orva.1.gz ./usr/share/man/man1/orva-cli.1.gz \
         ./usr/share/man/man1/orva-sim.1.gz ./usr/share/doc/orva/README.md \
         ./usr/share/doc/orva/settings.md ./usr/share/doc/orva/serial-linux.md \
         ./usr/share/doc/orva/copyright \
         ./usr/share/doc/orva/changelog.gz; do
    grep -qxF "$f" <<<"$listing" || { echo "package: $f missing"; missing=1; }
done
[ $missing -eq 0 ] || exit 1
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6core6 <<<"$depends" || { echo "package: no Qt dependency"; exit 1; }
description=$(dpkg-deb -f "$deb" Description)
if grep -q ";" <<<"$description"; then
    echo "package: the description holds a \";\" where a line break was meant:"
    echo "$description"
    exit 1
fi
# Debian's own judgement of the package: any error or warning fails. An override would need a
# file in the package with the reason written beside each line; there is none.
if ! command -v lintian >/dev/null; then
    echo "package: lintian is not installed (scripts/install-deps.sh installs it)"
    exit 1
fi
if ! findings=$(lintian --fail-on error,warning "$deb" 2>&1); then
    echo "package: lintian:"
    echo "$findings"
    exit 1
fi
echo "package: lintian reports no error or warning"
if command -v desktop-file-validate >/dev/null; then
    dpkg-deb --fsys-tarfile "$deb" > "$dir/pkg/orva.tar"
    tar -xOf "$dir/pkg/orva.tar" ./usr/share/applications/orva.desktop > "$dir/pkg/orva.desktop"
    rm -f "$dir/pkg/orva.tar"
    desktop-file-validate "$dir/pkg/orva.desktop"
fi

root=$(mktemp -d)
sim=""
cleanup() {
    [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
dpkg -x "$deb" "$root"
# The output is taken whole before it is searched: a reader that stops at the first match would
# leave the program writing into a closed pipe.
help=$("$root/usr/bin/orva-cli" --help) || { echo "package: orva-cli --help failed"; exit 1; }
grep -q "^Usage:" <<<"$help" || { echo "package: orva-cli --help shows no usage line"; exit 1; }
"$root/usr/bin/orva-sim" --link "$root/kx" > "$root/sim.out" &
sim=$!
for _ in $(seq 50); do [ -s "$root/sim.out" ] && break; sleep 0.1; done
ident=$("$root/usr/bin/orva-cli" --device "$root/kx" identify)
[ "$ident" = "KX-3916  v.1.00" ] || { echo "package: identify gave \"$ident\""; exit 1; }
echo "package: files present, orva-cli and orva-sim run from the unpacked package"
echo "package: 1 passed, 0 failed"
