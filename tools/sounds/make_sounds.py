#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loop into assets/Sounds/*.wav.

Standard library only; the output is deterministic (fixed seed), so re-running it reproduces the
committed files byte for byte. Usage: tools/sounds/make_sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.9 / peak if peak > 0.9 else 1.0
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767))
                               for s in samples))


def env(i, n, attack=0.005, release=0.05):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / RATE / release) if release > 0 else 1.0
    return a * r


def tone(freq, seconds, shape="sine", vol=1.0, decay=0.0):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        ph = 2 * math.pi * freq * t
        if shape == "sine":
            v = math.sin(ph)
        elif shape == "square":
            v = 1.0 if math.sin(ph) >= 0 else -1.0
            v *= 0.5
        else:  # triangle
            v = 2 / math.pi * math.asin(math.sin(ph))
        out.append(v * vol * env(i, n) * math.exp(-decay * t))
    return out


def mix(dst, src, at):
    start = int(at * RATE)
    if len(dst) < start + len(src):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, s in enumerate(src):
        dst[start + i] += s


def click():
    # A short bright tick: a falling sine blip over a touch of noise.
    n = int(0.06 * RATE)
    rnd = random.Random(1)
    out = []
    for i in range(n):
        t = i / RATE
        f = 1800 - 12000 * t
        out.append((math.sin(2 * math.pi * f * t) * 0.8 + rnd.uniform(-1, 1) * 0.2)
                   * math.exp(-60 * t))
    return out


def crash():
    # Metal crunch: low-passed noise bursts with a falling thump underneath.
    rnd = random.Random(2)
    n = int(0.7 * RATE)
    out, lp = [], 0.0
    for i in range(n):
        t = i / RATE
        lp += (rnd.uniform(-1, 1) - lp) * 0.35
        burst = 1.0 + 0.6 * math.sin(2 * math.pi * 23 * t)
        thump = math.sin(2 * math.pi * (90 - 60 * t) * t) * math.exp(-8 * t)
        out.append((lp * burst * 1.4 + thump) * math.exp(-5 * t) * env(i, n, 0.002, 0.1))
    return out


def coins():
    # Two quick bell pings a fourth apart, repeated like coins landing.
    out = []
    for k, at in enumerate([0.0, 0.07, 0.15, 0.26]):
        f = 1318.5 if k % 2 == 0 else 1760.0
        mix(out, [a + b for a, b in zip(tone(f, 0.25, "sine", 0.6, 14),
                                        tone(f * 2.01, 0.25, "sine", 0.25, 20))], at)
    return out


def fanfare():
    # C major arpeggio up to a held chord.
    out = []
    notes = [(523.25, 0.0, 0.16), (659.25, 0.15, 0.16), (783.99, 0.30, 0.16),
             (1046.5, 0.45, 0.7)]
    for f, at, d in notes:
        mix(out, tone(f, d, "square", 0.35, 1.5), at)
        mix(out, tone(f / 2, d, "triangle", 0.3, 1.5), at)
    for f in (523.25, 659.25, 783.99):
        mix(out, tone(f, 0.7, "triangle", 0.2, 2.0), 0.45)
    return out


def confetti():
    # A pop followed by sparkling random high pings.
    rnd = random.Random(3)
    out = []
    pop = [rnd.uniform(-1, 1) * math.exp(-50 * i / RATE) for i in range(int(0.08 * RATE))]
    mix(out, pop, 0.0)
    for _ in range(14):
        f = rnd.choice([1568.0, 1760.0, 2093.0, 2349.3, 2637.0])
        mix(out, tone(f, 0.18, "sine", 0.25, 18), 0.05 + rnd.uniform(0, 0.7))
    return out


def music():
    # An eight-second loop: bass, chords and a plucked lead over a steady beat, 120 bpm.
    beat = 0.5
    bars = [(110.0, (220.0, 261.63, 329.63)),    # Am
            (87.31, (174.61, 220.0, 261.63)),    # F
            (130.81, (261.63, 329.63, 392.0)),   # C
            (98.0, (196.0, 246.94, 293.66))]     # G
    length = int(len(bars) * 4 * beat * RATE)
    out = [0.0] * length
    rnd = random.Random(4)
    lead_scale = [440.0, 523.25, 587.33, 659.25, 783.99]
    for b, (bass, chord) in enumerate(bars):
        t0 = b * 4 * beat
        for k in range(4):
            mix(out, tone(bass, beat * 0.9, "triangle", 0.5, 3), t0 + k * beat)
        for f in chord:
            mix(out, tone(f, 4 * beat * 0.98, "sine", 0.12, 0.4), t0)
        for k in range(8):
            if rnd.random() < 0.7:
                mix(out, tone(rnd.choice(lead_scale), beat * 0.45, "square", 0.12, 8),
                    t0 + k * beat / 2)
        for k in range(4):
            kick = [math.sin(2 * math.pi * (120 - 300 * i / RATE) * i / RATE)
                    * math.exp(-25 * i / RATE) for i in range(int(0.15 * RATE))]
            mix(out, [s * 0.6 for s in kick], t0 + k * beat)
            hat = [rnd.uniform(-1, 1) * 0.15 * math.exp(-80 * i / RATE)
                   for i in range(int(0.05 * RATE))]
            mix(out, hat, t0 + k * beat + beat / 2)
    return out[:length]  # tails past the end are cut so the loop is exact


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets",
                                                                "Sounds")
    os.makedirs(outdir, exist_ok=True)
    for name, fn in [("click", click), ("sfx_click", click), ("crash", crash), ("coins", coins),
                     ("fanfare", fanfare), ("confetti", confetti), ("music", music)]:
        write(os.path.join(outdir, name + ".wav"), fn())
        print(name)


if __name__ == "__main__":
    main()
