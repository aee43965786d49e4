#!/usr/bin/env bash
# Times the orva.kx collection at a plant's scale and orva.kx.converters against orva.kx.converter in a loop, with simulated converters.
# Usage: bench/ansible_plant.sh [BIN_DIR] [HOSTS] [FORKS] [BAUD]
#   BIN_DIR  where orva-cli and orva-sim are (default build/bin)
#   HOSTS    PCs of the plant, two converters each (default 20), driven with FORKS forks (10)
#   BAUD     the simulators answer as a line at this rate would (default 9600; 0 at once)
# Prints the wall time of the plant example's playbook (a first run that changes every
# converter, a second that finds nothing to change), then of four lines of one PC changed by
# one orva.kx.converters task and by orva.kx.converter looped four times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
hosts="${2:-20}"
forks="${3:-10}"
baud="${4:-9600}"
dir=$(mktemp -d "${TMPDIR:-/tmp}/orva-bench-ansible.XXXXXX")
sims=()
cleanup() {
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT

export PATH="$bin:$PATH" ANSIBLE_COLLECTIONS_PATH="$root/ansible" ANSIBLE_NOCOLOR=1
export ANSIBLE_HOME="$dir/ansible-home" ANSIBLE_LOCAL_TEMP="$dir/ansible-tmp"
export ANSIBLE_LOCALHOST_WARNING=0 ANSIBLE_RETRY_FILES_ENABLED=0

sim() {
    orva-sim --link "$dir/dev/$1" --baud "$baud" > /dev/null &
    sims+=($!)
}
wait_sims() {
    for name in "$@"; do
        for _ in $(seq 200); do [ -e "$dir/dev/$name" ] && break; sleep 0.05; done
        [ -e "$dir/dev/$name" ] || { echo "orva-sim did not start for $name" >&2; exit 1; }
    done
}
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" > "$dir/last.log" 2>&1 || { cat "$dir/last.log" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

# The plant: the example's playbook and group_vars, a host_vars file per PC.
mkdir -p "$dir/dev" "$dir/plant/host_vars"
cp -r "$root/ansible/ansible_collections/orva/kx/examples/plant/group_vars" \
    "$root/ansible/ansible_collections/orva/kx/examples/plant/playbook.yml" "$dir/plant/"
names=()
{
    echo "plant:"
    echo "  hosts:"
    for n in $(seq "$hosts"); do echo "    pc$n:"; done
} > "$dir/plant/inventory.yml"
for n in $(seq "$hosts"); do
    for line in a b; do sim "pc$n-$line"; names+=("pc$n-$line"); done
    cat > "$dir/plant/host_vars/pc$n.yml" <<END
kx_converters:
  - {name: pc$n-a, model: KX-3916, link: {device: $dir/dev/pc$n-a}, config: {Baud: 5, Poznamka: "PC $n, linka A"}}
  - {name: pc$n-b, model: KX-3916, link: {device: $dir/dev/pc$n-b}, config: {Presah: 1500, Poznamka: "PC $n, linka B"}}
END
done
wait_sims "${names[@]}"
plant=(ansible-playbook -i "$dir/plant/inventory.yml" "$dir/plant/playbook.yml" -f "$forks"
       -e "kx_backup_dir=$dir/backups/{{ inventory_hostname }}")
echo "plant, $hosts PCs with 2 converters each, forks $forks, lines at ${baud} Bd:"
echo "  first run (plan saving backups, apply): $(seconds "${plant[@]}") s"
echo "  second run (plan saving backups, nothing to apply): $(seconds "${plant[@]}") s"

# Four lines of one PC, changed by one task and by a task looped over them.
four=()
for n in 1 2 3 4; do sim "four$n"; four+=("four$n"); done
wait_sims "${four[@]}"
{
    echo "- hosts: localhost"
    echo "  connection: local"
    echo "  gather_facts: false"
    echo "  vars:"
    echo "    entries:"
    for name in "${four[@]}"; do
        echo "      - {name: $name, model: KX-3916, link: {device: $dir/dev/$name}}"
    done
    cat <<'END'
  tasks:
    - name: One task for the four
      orva.kx.converters:
        converters: "{{ entries | map('combine', {'config': {'Presah': presah | int}}) | list }}"
      when: mode == 'converters'
    - name: One task per line
      orva.kx.converter:
        name: "{{ item.name }}"
        model: "{{ item.model }}"
        link: "{{ item.link }}"
        config: {Presah: "{{ presah }}"}
      loop: "{{ entries }}"
      when: mode == 'converter'
END
} > "$dir/four.yml"
echo "four lines of one PC, each run changing the hold time of all four, lines at ${baud} Bd:"
presah=1000
for mode in converters converter converters converter; do
    presah=$((presah + 100))
    echo "  $mode: $(seconds ansible-playbook -i localhost, "$dir/four.yml" -e "mode=$mode presah=$presah") s"
done
