#!/usr/bin/env bash
# tools/stress/kill-saves.sh [KILLS [BIN]]: plays a won match and presses "Next level" again and
# again in one data folder, killing the headless game with SIGKILL at a random moment of each run
# (from FROM_MS to FROM_MS + WINDOW_MS after its start, default 0 to 250). After every kill the save
# must decode with noughts-save, its level must not have gone back, and neither the save nor the
# settings may have been set aside as unreadable. BIN defaults to build/bin.
#   tools/stress/kill-saves.sh 300
#   FROM_MS=120 WINDOW_MS=80 tools/stress/kill-saves.sh 300     # aimed at the save after the win
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-300}
bin=$(realpath "${2:-build/bin}")
work=$(mktemp -d "${TMPDIR:-/tmp}/noughts-kill-saves.XXXXXX")
trap 'rm -rf "$work"' EXIT
variants=(football soccer throw)
for variant in "${variants[@]}"; do
    { cat "examples/$variant-win.txt"; echo "click NextLevelButton"; echo "wait 30"; } \
        >"$work/$variant.txt"
done
"$bin/noughts" --headless --frames 5 --data-dir "$work/data" >/dev/null 2>&1

level=1 faults=0 finished=0
for ((run = 1; run <= kills; run++)); do
    # Levels go football, soccer, throw, football... so the script follows the saved level.
    script=$work/${variants[$(((level - 1) % 3))]}.txt
    "$bin/noughts" --headless --script "$script" --data-dir "$work/data" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%03d' $((${FROM_MS:-0} + RANDOM % ${WINDOW_MS:-250})))"
    if kill -9 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
    else
        wait "$pid" || true
        finished=$((finished + 1))
    fi
    if ! record=$("$bin/noughts-save" decode "$work/data/save.dat" 2>&1); then
        echo "run $run: the save does not decode: $record"
        faults=$((faults + 1))
        continue
    fi
    saved=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["level"])' "$record")
    if [ "$saved" -lt "$level" ]; then
        echo "run $run: the level went back from $level to $saved"
        faults=$((faults + 1))
    fi
    level=$saved
    for aside in save.dat.unreadable settings.json.corrupt; do
        if [ -e "$work/data/$aside" ]; then
            echo "run $run: $aside appeared"
            faults=$((faults + 1))
            rm "$work/data/$aside"
        fi
    done
done
echo "$kills runs, $((kills - finished)) killed before they ended, $faults faults; level $level reached;" \
    "$(find "$work/data" -name '*.tmp.*' | wc -l) temporary files left"
[ "$faults" -eq 0 ]
