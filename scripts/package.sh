#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build/) and checks it: the files it
# must hold (manual pages, bash completion and JSON Schemas among them), its description,
# lintian with its informational and pedantic tags, the menu entry and the AppStream description
# as their validators judge them, and the programs run from an unpacked copy
# (orva-cli --help and --version, the schemas it prints being the installed files; orva-sim
# answering orva-cli identify, whose --log holds a line per request; --log, --log-max,
# --inventory and --converter told by --help and the manual page).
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
         ./usr/share/applications/example.kx_converters.orva.desktop \
         ./usr/share/metainfo/example.kx_converters.orva.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/orva.svg \
         ./usr/share/man/man1/orva.1.gz ./usr/share/man/man1/orva-cli.1.gz \
         ./usr/share/man/man1/orva-sim.1.gz ./usr/share/doc/orva/README.md \
         ./usr/share/doc/orva/settings.md ./usr/share/doc/orva/serial-linux.md \
         ./usr/share/doc/orva/copyright \
         ./usr/share/doc/orva/changelog.gz \
         ./usr/share/bash-completion/completions/orva-cli \
         ./usr/share/bash-completion/completions/orva-sim \
         ./usr/share/orva/schemas/orva-config.schema.json \
         ./usr/share/orva/schemas/orva-inventory.schema.json \
         ./usr/share/orva/schemas/orva-fleet-report.schema.json \
         ./usr/share/orva/schemas/orva-doctor-report.schema.json \
         ./usr/share/orva/schemas/orva-devices-report.schema.json; do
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
# Debian's own judgement of the package, down to its informational and pedantic tags: any tag
# fails, unless the package's override file (packaging/lintian-overrides) names it with the
# reason written above it.
if ! command -v lintian >/dev/null; then
    echo "package: lintian is not installed (scripts/install-deps.sh installs it)"
    exit 1
fi
# An override of words that lintian reads in machine code holds only while the compiler lays out
# the bytes that way; that it went unused is no finding.
status=0
findings=$(lintian -I --pedantic "$deb" 2>&1) || status=$?
tags=$(printf '%s\n' "$findings" | grep -E '^[EWIPX]: ' | grep -v ' unused-override ' || true)
if [ -n "$tags" ] || [ "$status" -ne 0 ]; then
    echo "package: lintian -I --pedantic:"
    echo "$findings"
    exit 1
fi
echo "package: lintian -I --pedantic reports nothing that is not overridden with a reason"
root=$(mktemp -d)
sim=""
cleanup() {
    [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
dpkg -x "$deb" "$root"
# The menu entry and the AppStream description as installed, each judged by its validator: an
# error or a warning fails (informational notes do not). No network: the screenshots' and the
# home page's addresses are checked for their form only.
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null ||
        { echo "package: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done
desktop="$root/usr/share/applications/example.kx_converters.orva.desktop"
metainfo="$root/usr/share/metainfo/example.kx_converters.orva.metainfo.xml"
desktop-file-validate "$desktop" || { echo "package: desktop-file-validate failed"; exit 1; }
appstreamcli validate --no-net "$metainfo" ||
    { echo "package: appstreamcli validate failed"; exit 1; }
# The newest release that the description names is the package's version.
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")
newest=${newest%%$'\n'*}
[ "$newest" = "$(dpkg-deb -f "$deb" Version)" ] ||
    { echo "package: the newest release in the AppStream description is \"$newest\""; exit 1; }
# The output is taken whole before it is searched: a reader that stops at the first match would
# leave the program writing into a closed pipe.
help=$("$root/usr/bin/orva-cli" --help) || { echo "package: orva-cli --help failed"; exit 1; }
grep -q "^Usage:" <<<"$help" || { echo "package: orva-cli --help shows no usage line"; exit 1; }
version=$("$root/usr/bin/orva-cli" --version)
[ "$version" = "orva-cli $(dpkg-deb -f "$deb" Version)" ] ||
    { echo "package: orva-cli --version gave \"$version\""; exit 1; }
for schema in "$root"/usr/share/orva/schemas/orva-*.schema.json; do
    name=$(basename "$schema" .schema.json)
    "$root/usr/bin/orva-cli" schema "${name#orva-}" > "$root/printed.json"
    cmp -s "$schema" "$root/printed.json" ||
        { echo "package: orva-cli schema ${name#orva-} is not $schema"; exit 1; }
done
"$root/usr/bin/orva-sim" --link "$root/kx" > "$root/sim.out" &
sim=$!
for _ in $(seq 50); do [ -s "$root/sim.out" ] && break; sleep 0.1; done
ident=$("$root/usr/bin/orva-cli" --device "$root/kx" identify)
[ "$ident" = "KX-3916  v.1.00" ] || { echo "package: identify gave \"$ident\""; exit 1; }
# The transaction log: a JSON line for each of the identification's three requests.
"$root/usr/bin/orva-cli" --device "$root/kx" --log "$root/link.jsonl" identify > /dev/null
logged=$(wc -l < "$root/link.jsonl")
[ "$logged" -eq 3 ] || { echo "package: identify --log wrote $logged lines, not 3"; exit 1; }
manual=$(gzip -dc "$root/usr/share/man/man1/orva-cli.1.gz")
for option in log log-max inventory converter; do
    grep -qF -- "\\-\\-${option//-/\\-}" <<<"$manual" ||
        { echo "package: orva-cli(1) does not tell --$option"; exit 1; }
    grep -q -- "--$option" <<<"$help" || { echo "package: orva-cli --help lacks --$option"; exit 1; }
done
echo "package: files present, orva-cli and orva-sim run from the unpacked package"
echo "package: 1 passed, 0 failed"
