#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the desktop run need (idempotent).
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
      libgtest-dev libgmock-dev xvfb xauth fonts-dejavu-core
      clang libclang-rt-14-dev clang-format dpkg-dev desktop-file-utils lintian ansible-core
      bash-completion python3-jsonschema qt6-l10n-tools appstream
      ansible-lint python3-pytest python3-pytest-xdist python3-pytest-forked python3-pytest-mock
      python3-mock pylint yamllint python3-pycodestyle python3-voluptuous shellcheck)
missing=()
for p in "${PKGS[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
