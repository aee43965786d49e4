# Simulated converters for the integration targets, sourced by their runme.sh; each ends with the script.
# shellcheck shell=bash
# sim NAME [orva-sim options]: a simulated converter whose terminal is $SIMS/NAME.
SIMS=$(mktemp -d "${OUTPUT_DIR:-${TMPDIR:-/tmp}}/sims.XXXXXX")
export SIMS
sim_pids=()
sims_stop() {
    for pid in "${sim_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${sim_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$SIMS"
}
trap sims_stop EXIT
sim() {
    local name="$1"
    shift
    orva-sim --link "$SIMS/$name" "$@" > /dev/null &
    sim_pids+=($!)
    for _ in $(seq 100); do [ -e "$SIMS/$name" ] && return 0; sleep 0.05; done
    echo "orva-sim did not start for $name" >&2
    return 1
}
