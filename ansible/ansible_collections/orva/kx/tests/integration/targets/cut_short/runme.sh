#!/usr/bin/env bash
# Runs cut short against simulated converters: the module's timeout, the controller's, orva-cli killed, a backup folder that cannot be made, orva-cli's parent gone.
set -euo pipefail
source ../setup_orva/sims.sh

# Every reply 40 ms late: an apply's identification and read take 2.5 s at least, its write and
# read-back as long again.
for name in slow1 slow2 slow3 slow4; do sim "$name" --late 40; done
sim fast1

# orva-cli killed (SIGKILL) once it has saved the backup of the converter it goes on to write,
# before its report.
cat > "$SIMS/killed-cli" <<'END'
#!/usr/bin/env bash
# orva-cli, killed once it has saved its first backup (--out DIR).
args=("$@")
out=""
for ((i = 0; i + 1 < ${#args[@]}; i++)); do [ "${args[i]}" = --out ] && out="${args[i + 1]}"; done
ORVA_PARENT_PID=$$ orva-cli "$@" <&0 &
pid=$!
for _ in $(seq 400); do
    [ -n "$(find "$out" -name '*.json' 2> /dev/null)" ] && break
    sleep 0.05
done
# The shell's own notice of the killed job is no part of orva-cli's output.
{
    kill -KILL "$pid"
    wait "$pid"
} 2> /dev/null
END
chmod +x "$SIMS/killed-cli"
touch "$SIMS/a-file"

ansible-playbook -i "$INVENTORY_PATH" cut_short.yml -e "sims=$SIMS" "$@"

# orva-cli whose parent dies (SIGKILL) in the middle of an apply stops as on SIGTERM, after the
# request in flight, and reports how far it got.
printf '{"converters": [{"name": "slow4", "model": "KX-3916", "link": {"device": "%s"}, "config": {"Presah": 3000}}]}' \
    "$SIMS/slow4" > "$SIMS/orphan-inventory.json"
{ bash -c 'ORVA_PARENT_PID=$$ orva-cli fleet apply "$1" --json > "$2" & sleep 1; kill -KILL $$' \
    parent "$SIMS/orphan-inventory.json" "$SIMS/orphan.json"; } 2> /dev/null || true
for _ in $(seq 200); do
    [[ "$(cat "$SIMS/orphan.json")" == *'"summary"'* ]] && break
    sleep 0.05
done
report=$(cat "$SIMS/orphan.json")
for shown in '"status": "stopped"' 'stopped by SIGTERM'; do
    [[ "$report" == *"$shown"* ]] || { echo "orva-cli without its parent did not report: $shown" >&2; printf '%s\n' "$report" >&2; exit 1; }
done
