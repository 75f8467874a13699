#!/usr/bin/env bash
# tools/stress/hostile-files.sh [BIN]: puts something hostile in place of each file the headless
# game opens, one at a time, and runs the game on it: a FIFO, a link to /dev/zero, a sparse file of
# 200 MB, a folder, an empty file, random bytes, a byte-order mark or bytes that are not UTF-8 in
# front of the real text. Each run gets one line: what was replaced, by what, the exit status, the
# seconds, the peak memory and the first line the game wrote on standard error. A run that hangs
# (stopped after 20 s), takes more than 200 MB or writes more than 4 KB of errors is marked "<<".
# WINDOW=1 adds the files only the renderer opens (meshes, fonts, a sprite), drawn offscreen.
# BIN defaults to build/bin.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(realpath "${1:-build/bin}")
work=$(mktemp -d "${TMPDIR:-/tmp}/noughts-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

targets=(data/save.dat data/settings.json data/remote-config.json data/ads.json
         data/analytics.jsonl res/Levels.csv res/Levels/Football1.json res/scenes/GameManager.json
         res/scenes/Gameplay.json res/anim/KickerPlayer.json res/anim/Ball.json
         res/sounds/kick.wav script)
[ "${WINDOW:-0}" = 1 ] && targets+=(res/meshes/sky.json res/fonts/DejaVuSans.ttf)
kinds=(fifo zero sparse folder empty random bom latin1)

for target in "${targets[@]}"; do
    for kind in "${kinds[@]}"; do
        case=$work/case
        rm -rf "$case" && mkdir -p "$case/data"
        cp -r resources "$case/res"
        "$bin/noughts" --headless --frames 5 --data-dir "$case/data" --resources "$case/res" \
            >/dev/null 2>&1
        flags=(--headless --frames 400 --data-dir "$case/data" --resources "$case/res")
        [ "${WINDOW:-0}" = 1 ] && flags+=(--screenshot "$case/shot.png")
        file=$case/$target
        original=resources/${target#res/}
        if [ "$target" = script ]; then
            file=$case/script.txt original=examples/football-win.txt
            flags+=(--script "$file")
        fi
        [ -f "$original" ] || original=/dev/null
        rm -rf "$file" && mkdir -p "$(dirname "$file")"
        case $kind in
            fifo) mkfifo "$file" ;;
            zero) ln -s /dev/zero "$file" ;;
            sparse) truncate -s 200M "$file" ;;
            folder) mkdir "$file" ;;
            empty) : >"$file" ;;
            random) head -c 3000 /dev/urandom >"$file" ;;
            bom) { printf '\xef\xbb\xbf'; cat "$original"; } >"$file" ;;
            latin1) { printf '\xe9t\xe9 '; cat "$original"; } >"$file" ;;
        esac
        start=$(date +%s%N)
        status=0
        /usr/bin/time -o "$case/time" -f "%M" timeout 20 "$bin/noughts" "${flags[@]}" \
            >/dev/null 2>"$case/err" || status=$?
        tenths=$((($(date +%s%N) - start) / 100000000))
        peak=$(($(tail -n 1 "$case/time") / 1024))
        mark=""
        if [ "$status" = 124 ] || [ "$peak" -gt 200 ] || [ "$(wc -c <"$case/err")" -gt 4096 ]; then
            mark="<<"
        fi
        printf '%-28s %-7s exit %-3s %3d.%d s %4d MB %2s %s\n' "$target" "$kind" "$status" \
            $((tenths / 10)) $((tenths % 10)) "$peak" "$mark" "$(head -n 1 "$case/err" | cut -c 1-160)"
    done
done
