#!/usr/bin/env bash
# orva.kx.converter against simulated converters: changes, check and diff, failures, warnings and backups.
set -euo pipefail
source ../setup_orva/sims.sh

# kx3, kx4 and kx6 fall silent during a write of three registers (the apply's identification, 3
# requests, and read, 59, then two registers written and verified):
# kx3 at the third register's write, kx4 at the read that checks it, kx6 at the read-back after
# the third was written and verified. kx5 names no model and holds values outside the dialogs'
# ranges.
printf '%s' '{"TX_Mode": 0, "RX_Mode": 0, "Baud": 251, "Parita": 1, "Delka": 3, "StopBity": 0,
  "Volitelna": 9600, "Presah": 200, "Poznamka": "odd"}' > "$SIMS/odd.json"
sim kx1
sim kx2
sim kx3 --silent-after 66
sim kx4 --silent-after 67
sim kx6 --silent-after 68
sim kx5 --ident ABCDEFGH1.00 --config "$SIMS/odd.json"
ansible-playbook -i "$INVENTORY_PATH" converter.yml -e "sims=$SIMS backups=$OUTPUT_DIR/backups" "$@"
