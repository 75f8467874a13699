#!/usr/bin/env bash
# Makes the README's pictures (docs/images/*.png) with the game itself: each is the last frame of
# a match script played headless and drawn offscreen (noughts --headless --screenshot), so they
# show what the game draws today. Run it after a change that shows on screen:
#
#     tools/screenshots/make_screenshots.sh [path/to/noughts]
#
# The program defaults to the dev build's. Each picture starts from a fresh data folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

program="${1:-build/dev/bin/noughts}"
out=docs/images
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

# shot NAME LEVEL SCRIPT: plays SCRIPT on LEVEL and keeps the last frame as docs/images/NAME.png.
shot() {
    local name="$1" level="$2" script="$3"
    mkdir -p "$scratch/$name"
    "$program" --headless --level "$level" --data-dir "$scratch/$name" --script "$script" \
        --window-size 540x960 --screenshot "$out/$name.png" >/dev/null
    echo "wrote $out/$name.png"
}

# A kick level with the dotted arc: the pointer pressed on the ball (where level 1's camera shows
# it) and held up the screen.
cat >"$scratch/preview.txt" <<'SCRIPT'
wait 40
press 461 507
move 461 650
move 455 800
move 450 960
wait 12
SCRIPT
shot kick-preview 1 "$scratch/preview.txt"

# A throw level with the ball in the air, on its way to the middle balloon.
cat >"$scratch/flight.txt" <<'SCRIPT'
shoot 4
wait 22
SCRIPT
shot throw-flight 3 "$scratch/flight.txt"

# A won match: the top row, the celebration and the result panel.
shot won-match 1 examples/football-win.txt
