#!/usr/bin/env python3
"""Writes the game's sounds (resources/sounds/*.wav): the match's effects and the short music loop.

Every sound is synthesised here from sines, noise and envelopes, so the files are ours and can be
made again exactly (the noise has a fixed seed). Run it from anywhere after changing a sound:

    python3 tools/sounds/make_sounds.py

The files are 16-bit mono WAV, the effects at 22050 Hz and the soft music at 11025 Hz: small, and
read by every audio backend of the game.
Effects peak near full scale; the music stays well below them, so that an effect is always heard
over it.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sounds")


def frames(seconds):
    return int(seconds * RATE)


def silence(seconds):
    return [0.0] * frames(seconds)


def tone(freq, seconds, shape="sine", phase=0.0):
    """A steady tone; `freq` may be a function of time for a sweep."""
    out = []
    for i in range(frames(seconds)):
        t = i / RATE
        f = freq(t) if callable(freq) else freq
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            out.append(math.sin(phase))
        elif shape == "square":
            # A softened square: the sine's odd partials up to the seventh.
            out.append(sum(math.sin(k * phase) / k for k in (1, 3, 5, 7)) * 0.8)
        elif shape == "triangle":
            out.append(2 / math.pi * math.asin(math.sin(phase)))
    return out


def noise(seconds, rng, smooth=0.0):
    """White noise, or low-passed by a one-pole filter when `smooth` is near 1."""
    out, last = [], 0.0
    for _ in range(frames(seconds)):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(last)
    return out


def envelope(samples, attack, decay_rate):
    """A linear attack of `attack` seconds, then an exponential decay (per second)."""
    out = []
    for i, s in enumerate(samples):
        t = i / RATE
        gain = t / attack if t < attack else math.exp(-decay_rate * (t - attack))
        out.append(s * gain)
    return out


def fade_out(samples, seconds):
    n = min(frames(seconds), len(samples))
    out = list(samples)
    for i in range(n):
        out[len(out) - n + i] *= 1 - i / n
    return out


def mix(*layers):
    length = max(len(layer) for layer, _ in layers)
    out = [0.0] * length
    for layer, gain in layers:
        for i, s in enumerate(layer):
            out[i] += s * gain
    return out


def sequence(*parts):
    out = []
    for part in parts:
        out.extend(part)
    return out


def place(length_seconds, notes):
    """Notes (start seconds, samples) laid over silence."""
    out = silence(length_seconds)
    for start, samples in notes:
        first = frames(start)
        for i, s in enumerate(samples):
            if first + i < len(out):
                out[first + i] += s
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def note(freq, seconds, shape="square", decay=4.0):
    return envelope(tone(freq, seconds, shape), 0.01, decay)


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def write(name, samples, rate):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    return path


def effects():
    global RATE
    RATE = 22050
    rng = random.Random(20261225)
    made = {}
    # A foot on a ball: a falling low thump under a short click.
    made["kick"] = normalise(mix(
        (envelope(tone(lambda t: 160 - 260 * t, 0.25), 0.003, 18), 1.0),
        (envelope(noise(0.03, rng), 0.001, 120), 0.5)), 0.95)
    # An arm's swing: a quick swell of soft noise that fades with the ball.
    made["throw"] = normalise(envelope(noise(0.32, rng, smooth=0.7), 0.03, 9), 0.95)
    # The ball entering a cell: a wooden tock.
    made["cell_hit"] = normalise(mix(
        (envelope(tone(620, 0.2), 0.002, 25), 1.0),
        (envelope(tone(1240, 0.2), 0.002, 40), 0.4),
        (envelope(noise(0.02, rng), 0.001, 150), 0.3)), 0.95)
    # An umbrella pane shattering: bright partials and crackling noise bursts.
    shards = place(0.6, [(rng.uniform(0, 0.25), envelope(
        tone(rng.uniform(2500, 6000), 0.2), 0.001, rng.uniform(18, 35)))
        for _ in range(14)])
    made["glass_break"] = normalise(mix(
        (shards, 0.6), (envelope(noise(0.6, rng), 0.002, 9), 0.7)), 0.95)
    # A balloon: one sharp burst with a low body.
    made["balloon_pop"] = normalise(mix(
        (envelope(noise(0.15, rng), 0.001, 45), 1.0),
        (envelope(tone(lambda t: 300 - 900 * t, 0.15), 0.001, 30), 0.6)), 0.95)
    # The result stings.
    made["win"] = normalise(place(1.1, [
        (0.00, note(midi(72), 0.3)), (0.12, note(midi(76), 0.3)), (0.24, note(midi(79), 0.3)),
        (0.36, note(midi(84), 0.7, decay=3.0)), (0.36, note(midi(76), 0.7, "triangle", 3.0))]),
        0.95)
    made["lose"] = normalise(place(1.1, [
        (0.00, note(midi(67), 0.35, decay=3.0)), (0.25, note(midi(63), 0.35, decay=3.0)),
        (0.50, envelope(tone(lambda t: midi(60) * (1 - 0.06 * t), 0.6, "square"), 0.01, 3.0))]),
        0.9)
    made["draw"] = normalise(place(0.7, [
        (0.00, note(midi(69), 0.3, "triangle")), (0.22, note(midi(69), 0.45, "triangle"))]), 0.9)
    # A button press: a short high blip.
    made["click"] = normalise(envelope(tone(1400, 0.05), 0.001, 90), 0.7)
    return made


def music():
    global RATE
    RATE = 11025

    # A four-bar loop at 120 beats a minute (8 s), bass and a soft melody; the last hundredth of a
    # second fades out so that the loop has no click.
    beat = 0.5
    bass_line = [45, 45, 41, 43]  # A, A, F, G
    melody = [69, 72, 76, 74, 72, 69, 67, 69, 65, 69, 72, 69, 67, 71, 74, 71]
    notes = []
    for bar, root in enumerate(bass_line):
        for b in range(4):
            notes.append((bar * 4 * beat + b * beat, note(midi(root), 0.45, "triangle", 5.0)))
    for i, n in enumerate(melody):
        notes.append((i * beat, note(midi(n), 0.4, "sine", 6.0)))
    return fade_out(normalise(place(16 * beat, notes), 0.3), 0.01)


def main():
    os.makedirs(OUT, exist_ok=True)
    made = {name: (samples, 22050) for name, samples in effects().items()}
    made["music"] = (music(), 11025)
    for name, (samples, rate) in sorted(made.items()):
        path = write(name, samples, rate)
        print("%-12s %5.2f s  %6d bytes" % (name, len(samples) / rate, os.path.getsize(path)))


if __name__ == "__main__":
    main()
