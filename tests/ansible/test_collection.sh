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

# kx3 and kx4 fall silent during a write of three registers (the plan's and the apply's
# identification, 3 requests each, and reads, 59 each, then two registers written and verified):
# kx3 at the third register's write, kx4 at the read that checks it. kx5 names no model and holds
# values outside the dialogs' ranges.
printf '%s' '{"TX_Mode": 0, "RX_Mode": 0, "Baud": 251, "Parita": 1, "Delka": 3, "StopBity": 0,
  "Volitelna": 9600, "Presah": 200, "Poznamka": "odd"}' > "$dir/odd.json"
extra=("" "" "--silent-after 128" "--silent-after 129" "--config $dir/odd.json")
idents=("KX-3916 1.00" "KX-3916 1.00" "KX-3916 1.00" "KX-3916 1.00" "ABCDEFGH1.00")
for n in 1 2 3 4 5; do
    # shellcheck disable=SC2086 # the extra options are words
    "$bin/orva-sim" --ident "${idents[n - 1]}" --link "$dir/kx$n" ${extra[n - 1]} > /dev/null &
    sims+=($!)
done
for n in 1 2 3 4 5; do
    for _ in $(seq 50); do [ -e "$dir/kx$n" ] && break; sleep 0.1; done
    [ -e "$dir/kx$n" ] || { echo "orva-sim did not start" >&2; exit 1; }
done

export ANSIBLE_HOME="$dir/ansible-home" ANSIBLE_LOCAL_TEMP="$dir/ansible-tmp"
export ANSIBLE_REMOTE_TEMP="$dir/ansible-remote-tmp"
export ANSIBLE_COLLECTIONS_PATH="$collections" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_LOCALHOST_WARNING=0
export ANSIBLE_INVENTORY_UNPARSED_WARNING=0
ansible-playbook -i localhost, -c local "$here/playbook.yml" \
    -e "orva_cli=$bin/orva-cli kx1=$dir/kx1 kx2=$dir/kx2 kx3=$dir/kx3 kx4=$dir/kx4" \
    -e "kx5=$dir/kx5 backups=$dir/backups"
