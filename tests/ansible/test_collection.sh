#!/usr/bin/env bash
# Runs the orva.kx collection's playbook against two simulated converters on localhost.
# Usage: tests/ansible/test_collection.sh BIN_DIR COLLECTIONS_DIR
set -euo pipefail
bin="$1"
collections="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/orva-ansible.XXXXXX")
sims=()
cleanup() {
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT

for n in 1 2; do
    "$bin/orva-sim" --ident "KX-3916 1.00" --link "$dir/kx$n" > /dev/null &
    sims+=($!)
done
for n in 1 2; do
    for _ in $(seq 50); do [ -e "$dir/kx$n" ] && break; sleep 0.1; done
    [ -e "$dir/kx$n" ] || { echo "orva-sim did not start" >&2; exit 1; }
done

export ANSIBLE_HOME="$dir/ansible-home" ANSIBLE_LOCAL_TEMP="$dir/ansible-tmp"
export ANSIBLE_REMOTE_TEMP="$dir/ansible-remote-tmp"
export ANSIBLE_COLLECTIONS_PATH="$collections" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_LOCALHOST_WARNING=0
export ANSIBLE_INVENTORY_UNPARSED_WARNING=0
ansible-playbook -i localhost, -c local "$here/playbook.yml" \
    -e "orva_cli=$bin/orva-cli kx1=$dir/kx1 kx2=$dir/kx2 backups=$dir/backups"
