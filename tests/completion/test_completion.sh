#!/usr/bin/env bash
# The bash completion of orva-cli and orva-sim, called as bash calls it (COMP_WORDS, COMP_CWORD)
# with Debian's bash-completion, against the programs of the build.
# Usage: tests/completion/test_completion.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/orva-completion.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The programs in a folder of their own, so that the settings file beside them is this test's.
mkdir "$dir/bin"
cp "$bin/orva-cli" "$bin/orva-sim" "$dir/bin/"
printf '[Ports]\nCOM12=/dev/ttyACM9\nCOM3=/dev/ttyUSB7\n' > "$dir/bin/ORVA.ini"
export PATH="$dir/bin:$PATH"
# A machine with a USB adapter (with its by-id name) and a CDC device (without).
root="$dir/root"
mkdir -p "$root/dev/serial/by-id"
touch "$root/dev/ttyUSB0" "$root/dev/ttyACM0"
ln -s ../../ttyUSB0 "$root/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"
export ORVA_SYSROOT=$root
# Files where a file is wanted, and an inventory.
mkdir "$dir/work" "$dir/work/backups"
cd "$dir/work"
touch kx.json notes.txt
printf '{"converters": [{"name": "boiler-a", "model": "KX-3916"},\n {"name": "gate-2", "model": "KX-4958"}]}\n' > plant.json

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1091
source "$src/packaging/completion/orva-cli"
# shellcheck disable=SC1091
source "$src/packaging/completion/orva-sim"

failed=0
passed=0
# check "EXPECTED WORDS" WORD...: completes the last word of the line; COMPREPLY must be the
# expected words in that order.
check() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local func
    func=$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')
    # bash-completion is written for an interactive shell, not for set -eu.
    set +u
    "$func" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" || true
    set -u
    local got="${COMPREPLY[*]-}"
    # Files come in the order of the folder; bash shows them sorted.
    if [[ ${sorted-} == 1 ]]; then
        got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    fi
    if [[ $got == "$want" ]]; then
        passed=$((passed + 1))
    else
        echo "FAIL: $*|"
        echo "  want: $want"
        echo "  got:  $got"
        failed=$((failed + 1))
    fi
}

# Commands and options.
check "identify request read write verify scan fleet doctor devices schema" orva-cli ""
check "request read" orva-cli r
check "--interface" orva-cli --int
check "--ports --port" orva-cli --device x scan --port
check "--version" orva-cli --vers
# Values: what the program's tables give, nothing for a number.
check "com mcom usb7730 kx7730 pci7730 pci7734u" orva-cli --interface ""
check "600 1200 2400 4800 9600 19200 38400 57600 115200" orva-cli --baud ""
check "1200 19200 115200 1382400" orva-cli --interface pci7734u --baud 1
check "230400" orva-cli --interface kx7730 --ip h --baud 23
check "" orva-cli --interface com --baud 23
check "even odd none" orva-cli --interface mcom --parity ""
check "tty d2xx" orva-cli --usb-backend ""
check "3 12" orva-cli --port ""
check "" orva-cli --timeout ""
check "" orva-cli --address 2
check "$root/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 $root/dev/ttyACM0 $root/dev/ttyUSB0" \
    orva-cli --device ""
check "$root/dev/ttyACM0" orva-cli --device "$root/dev/ttyA"
# The command's arguments, past options and their values.
check "KX-3916 KX-4916 KX-4958" orva-cli --device /dev/ttyUSB0 --json read ""
check "KX-4916 KX-4958" orva-cli --address 3 verify KX-4
sorted=1 check "backups kx.json plant.json" orva-cli write KX-3916 ""
check "" orva-cli identify ""
check "plan backup apply" orva-cli fleet ""
sorted=1 check "backups kx.json plant.json" orva-cli fleet plan ""
check "backups" orva-cli fleet backup plant.json --out ""
check "config inventory fleet-report doctor-report devices-report" orva-cli schema ""
# Entry names from the inventory named on the line, none without one.
check "boiler-a gate-2" orva-cli fleet plan --inventory plant.json --converter ""
check "gate-2" orva-cli --inventory plant.json --converter g
check "" orva-cli --converter ""
# With the converter named, its model comes from the inventory: a file may come at once.
sorted=1 check "backups kx.json plant.json" orva-cli --inventory plant.json --converter gate-2 write ""
check "KX-3916 KX-4916 KX-4958" orva-cli --inventory plant.json --converter gate-2 read ""
# The transaction log: any file; its limit is a number.
check "--log --log-max" orva-cli --log
sorted=1 check "backups kx.json notes.txt plant.json" orva-cli --log ""
check "" orva-cli --log-max ""
# orva-sim: the options of its --help, a path after --link.
check "--duplicate" orva-sim --dup
sorted=1 check "backups kx.json notes.txt plant.json" orva-sim --link ""
check "" orva-sim --baud ""

echo "completion: $passed passed, $failed failed"
[ $failed -eq 0 ]
