#!/usr/bin/env bash
# orva.kx.converter_info against simulated converters: a KX-3916, a KX-4958 and a device that names no model.
set -euo pipefail
source ../setup_orva/sims.sh

sim i1
sim i2 --ident "KX-4958 2.10"
sim i3 --ident "ABCDEFGH1.00"
ansible-playbook -i "$INVENTORY_PATH" converter_info.yml -e "sims=$SIMS" "$@"
