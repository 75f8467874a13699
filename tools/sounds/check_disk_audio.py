#!/usr/bin/env python3
"""Checks what a headless run played on SDL's disk audio driver against its event stream.

    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/match.raw \\
        build/bin/noughts --headless --audio --level 1 --script examples/football-win.txt \\
        --events > /tmp/match.jsonl
    python3 tools/sounds/check_disk_audio.py /tmp/match.raw /tmp/match.jsonl

The file holds raw signed 16-bit stereo frames at 44.1 kHz from the moment the device opened, which
is also where the run's clock starts. The script finds the loud moments (where the loudness, in
windows of 10 ms, jumps above the music's level) and the events that should sound: each ball
leaving the foot or the hand ("launch": the kick or the throw), each mark ("cell_marked") and the
result. It
prints both, says which event each loud moment belongs to, and exits with 1 when an event has no
loud moment near it or a loud moment no event. With --silent it checks instead that every sample is
0 (the "Sfx" and "Music" switches off).
"""

import argparse
import array
import json
import math
import sys

RATE = 44100
WINDOW = 441  # 10 ms
# A loud moment starts this soon after its event at the latest: the animation event of a kick
# comes a frame or two after the launch is reported, and the device's buffer adds up to ~25 ms.
LATE = 0.08
EARLY = 0.04
# A sound may have later loud moments of its own (the shards of the glass, the notes of a sting):
# a loud moment this soon after a sounding event belongs to it.
TAIL = 0.45
# Quieter than any effect's start and louder than the music's notes.
THRESHOLD = 0.17
SOUNDING = {"launch": "launch", "cell_marked": "hit", "result": "result"}


def read_pcm(path):
    samples = array.array("h")
    with open(path, "rb") as raw:
        samples.frombytes(raw.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def loudness(samples):
    """RMS of both channels per window."""
    out = []
    step = 2 * WINDOW
    for start in range(0, len(samples) - step + 1, step):
        chunk = samples[start:start + step]
        out.append(math.sqrt(sum(s * s for s in chunk) / len(chunk)) / 32768.0)
    return out


def onsets(levels, threshold):
    """Windows where the level jumps above `threshold` and to twice the level 50 ms before: the
    starts of loud moments."""
    ordered = sorted(levels)
    floor = ordered[len(ordered) // 2]
    found, last = [], -1e9
    for i, level in enumerate(levels):
        before = levels[i - 5] if i >= 5 else 0.0
        if level > threshold and level > 2 * before and (i - last) * WINDOW / RATE > 0.1:
            found.append((i * WINDOW / RATE, level))
            last = i
    return found, floor


def sounding_events(path):
    events = []
    with open(path) as stream:
        for line in stream:
            line = line.strip()
            if not line.startswith("{"):
                continue
            event = json.loads(line)
            kind = SOUNDING.get(event.get("event"))
            if kind:
                events.append((event["time"], kind, event))
    return events


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pcm", help="the disk driver's output file")
    parser.add_argument("events", nargs="?", help="the run's --events output")
    parser.add_argument("--silent", action="store_true", help="check that nothing was played")
    parser.add_argument("--threshold", type=float, default=THRESHOLD,
                        help="the loudness (RMS over 10 ms, 1 is full scale) of a loud moment "
                             "(default %.2f)" % THRESHOLD)
    args = parser.parse_args()

    samples = read_pcm(args.pcm)
    seconds = len(samples) / 2 / RATE
    peak = max((abs(s) for s in samples), default=0)
    print("%s: %.2f s, peak %d of 32767" % (args.pcm, seconds, peak))
    if args.silent:
        print("silent" if peak == 0 else "NOT silent")
        return 0 if peak == 0 else 1
    if peak == 0:
        print("the output is silent")
        return 1
    if not args.events:
        parser.error("give the events file, or --silent")

    found, floor = onsets(loudness(samples), args.threshold)
    events = sounding_events(args.events)
    print("median level %.4f; %d loud moments, %d sounding events" % (floor, len(found),
                                                                        len(events)))
    problems = 0
    matched = set()
    for time, kind, event in events:
        near = [i for i, (t, _) in enumerate(found) if time - EARLY <= t <= time + LATE]
        if near:
            matched.update(near)
            t, level = found[near[0]]
            print("  %7.3f s %-6s -> loud at %7.3f s (%+4.0f ms), level %.3f" % (
                time, kind, t, (t - time) * 1000, level))
        else:
            problems += 1
            print("  %7.3f s %-6s -> NOTHING loud near it" % (time, kind))
    for i, (t, level) in enumerate(found):
        if i in matched:
            continue
        owner = [kind for time, kind, _ in events if time - EARLY <= t <= time + TAIL]
        if owner:
            print("  loud at %7.3f s (level %.3f): later in the %s sound" % (t, level, owner[-1]))
        else:
            problems += 1
            print("  loud at %7.3f s (level %.3f) with no event near it" % (t, level))
    print("every sounding event is heard, and nothing else" if problems == 0 else
          "%d mismatches" % problems)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
