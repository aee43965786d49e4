#!/usr/bin/env bash
# orva.kx.converters on three PCs (local connections) with two simulated converters each; pc3's second line is dead.
set -euo pipefail
source ../setup_orva/sims.sh

for name in a1 a2 b1 b2 c1; do sim "$name"; done
cat > "$SIMS/inventory.yml" <<END
pcs:
  hosts:
    pc1:
      kx: [{name: a1, model: KX-3916, link: {device: $SIMS/a1}},
           {name: a2, model: KX-3916, link: {device: $SIMS/a2}, config: {Poznamka: "Linka č. 2"}}]
    pc2:
      kx: [{name: b1, model: KX-3916, link: {device: $SIMS/b1}},
           {name: b2, model: KX-3916, link: {device: $SIMS/b2}}]
    pc3:
      kx: [{name: c1, model: KX-3916, link: {device: $SIMS/c1}},
           {name: c2, model: KX-3916, link: {device: $SIMS/gone, timeout: 50, repetitions: 0}}]
  vars:
    ansible_connection: local
    ansible_python_interpreter: "{{ ansible_playbook_python }}"
END
ansible-playbook -i "$SIMS/inventory.yml" converters.yml -e "sims=$SIMS backups=$OUTPUT_DIR/backups" "$@"
