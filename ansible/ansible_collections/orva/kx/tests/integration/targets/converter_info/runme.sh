#!/usr/bin/env bash
# orva.kx.converter_info against simulated converters: a KX-3916, a KX-4958, a device that names no model and a KX-3916 that names itself in small letters.
set -euo pipefail
source ../setup_orva/sims.sh

sim i1
sim i2 --ident "KX-4958 2.10"
sim i3 --ident "ABCDEFGH1.00"
sim i4 --ident "kx-3916 1.00"
ansible-playbook -i "$INVENTORY_PATH" converter_info.yml -e "sims=$SIMS" "$@"
