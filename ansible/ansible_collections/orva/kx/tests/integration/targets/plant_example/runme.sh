#!/usr/bin/env bash
# The collection's plant example run as it is against simulated converters named as by-id devices: a run with diff, then a check run that finds nothing to change, then a run with a dead converter.
set -euo pipefail
source ../setup_orva/sims.sh

example=""
IFS=: read -ra paths <<< "$ANSIBLE_COLLECTIONS_PATH"
for path in "${paths[@]}"; do
    [ -d "$path/ansible_collections/orva/kx/examples/plant" ] && example="$path/ansible_collections/orva/kx/examples/plant" && break
done
[ -n "$example" ] || { echo "examples/plant not found in ANSIBLE_COLLECTIONS_PATH" >&2; exit 1; }
plant="$OUTPUT_DIR/plant"
rm -rf "$plant"
cp -r "$example" "$plant"

sim usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 --address 3
sim usb-FTDI_FT232R_USB_UART_D4E5F6-if00-port0
sim usb-FTDI_FT232R_USB_UART_G7H8I9-if00-port0 --ident "KX-4958 1.00"
sim usb-FTDI_FT232R_USB_UART_J1K2L3-if00-port0 --ident "KX-4916 1.00"
sim usb-FTDI_FT232R_USB_UART_M4N5O6-if00-port0

run() {
    ansible-playbook -i "$plant/inventory.yml" -e "kx_serial_dir=$SIMS" "$@"
}
status=0
first=$(run "$plant/playbook.yml" --diff "$@") || status=$?
printf '%s\n' "$first"
[ "$status" -eq 0 ] || exit "$status"
for shown in '+    "Note": "Vrátnice, závora"' '-    "Hold time (ms)": "0.200"' \
             '+    "Hold time (ms)": "2.000"' '+    "Custom baud rate (Bd)": "250000"' \
             'gate-reader: changed (registers'; do
    [[ "$first" == *"$shown"* ]] || { echo "the first run did not show: $shown" >&2; exit 1; }
done

run verify.yml -e "plant=$plant" "$@"

again=$(run "$plant/playbook.yml" --check --diff "$@") || status=$?
printf '%s\n' "$again"
[ "$status" -eq 0 ] || exit "$status"
if [[ "$again" =~ changed=[1-9] ]]; then
    echo "the check run after the first found changes to make" >&2
    exit 1
fi

# The gate's barrier converter dead and its reader back at the factory configuration: the reader
# is changed all the same, and the gate PC fails naming the barrier.
# shellcheck disable=SC2154 # sims.sh keeps the simulators' PIDs in the order they started
kill "${sim_pids[2]}" "${sim_pids[3]}"
wait "${sim_pids[2]}" "${sim_pids[3]}" || true
sim usb-FTDI_FT232R_USB_UART_J1K2L3-if00-port0 --ident "KX-4916 1.00"
dead=$(run "$plant/playbook.yml" "$@") && status=0 || status=$?
printf '%s\n' "$dead"
[ "$status" -eq 2 ] || { echo "the run with a dead converter ended with $status, not 2" >&2; exit 1; }
for shown in 'gate-reader: changed (registers' 'gate-barrier: COM port failure'; do
    [[ "$dead" == *"$shown"* ]] || { echo "the run with a dead converter did not show: $shown" >&2; exit 1; }
done
for recap in 'gate-pc +: ok=3 +changed=2 +unreachable=0 +failed=1' \
             'boiler-pc +: ok=1 +changed=0 +unreachable=0 +failed=0'; do
    [[ "$dead" =~ $recap ]] || { echo "the run with a dead converter did not end: $recap" >&2; exit 1; }
done
