"""Writes the sample signal sounds (16-bit PCM mono, 22050 Hz) into a folder.

Usage: make_sounds.py <sounds folder>

Standard library only, so it runs on a bare Debian python3. The output is
deterministic: the same bytes on every run.
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.7          # leave headroom; several sounds may play over each other
FADE_S = 0.008      # long enough to avoid clicks, short enough to keep attacks crisp


def samples(duration, fn):
    n = int(RATE * duration)
    return [fn(i / RATE, i / n) for i in range(n)]


def sweep(f0, f1, duration, shape=lambda p: math.sin(p)):
    # Integrate the frequency so the glide has no phase jumps.
    out, phase = [], 0.0
    n = int(RATE * duration)
    for i in range(n):
        f = f0 + (f1 - f0) * (i / n)
        phase += 2 * math.pi * f / RATE
        out.append(shape(phase))
    return out


def soft_square(phase, drive=4.0):
    return math.tanh(drive * math.sin(phase)) / math.tanh(drive)


def decaying(freqs, duration, tau):
    """Sum of partials (freq, weight) under one exponential decay: bells, chimes."""
    def fn(t, _):
        s = sum(w * math.sin(2 * math.pi * f * t) for f, w in freqs)
        return s * math.exp(-t / tau)
    return samples(duration, fn)


def concat(*parts):
    out = []
    for p in parts:
        out.extend(fade(p))
    return out


def fade(data, fade_s=FADE_S):
    n = min(int(RATE * fade_s), len(data) // 2)
    data = list(data)
    for i in range(n):
        g = i / n
        data[i] *= g
        data[-1 - i] *= g
    return data


def normalise(data):
    top = max(abs(x) for x in data) or 1.0
    return [x * PEAK / top for x in data]


class Noise:
    """Small LCG so the crackle is identical on every run."""

    def __init__(self, seed=12345):
        self.state = seed

    def __call__(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def on_saber():
    s = sweep(300, 1200, 0.45, lambda p: math.sin(p) + 0.3 * math.sin(2 * p))
    return [x * (0.4 + 0.6 * i / len(s)) for i, x in enumerate(s)]


def off_saber():
    s = sweep(1200, 300, 0.45, lambda p: math.sin(p) + 0.3 * math.sin(2 * p))
    return [x * (1.0 - 0.6 * i / len(s)) for i, x in enumerate(s)]


def buzz1():
    # Two detuned square-ish tones: harsh and unmistakable over crowd noise.
    return samples(0.6, lambda t, _: soft_square(2 * math.pi * 180 * t, 6)
                   + 0.6 * soft_square(2 * math.pi * 271 * t, 6))


def fence():
    a = samples(0.16, lambda t, _: soft_square(2 * math.pi * 440 * t, 2))
    b = samples(0.30, lambda t, p: soft_square(2 * math.pi * 660 * t, 2) * (1 - 0.5 * p))
    return concat(a, b)


def halt():
    a = samples(0.20, lambda t, _: soft_square(2 * math.pi * 660 * t, 3))
    b = samples(0.30, lambda t, p: soft_square(2 * math.pi * 392 * t, 3) * (1 - 0.6 * p))
    return concat(a, b)


def chime(f_low, f_high, first, second, tau):
    a = decaying([(f_low, 1.0), (2 * f_low, 0.25)], first, tau)
    b = decaying([(f_high, 1.0), (2 * f_high, 0.25)], second, tau * 1.5)
    return concat(a, b)


def cash1():
    return chime(988, 1319, 0.15, 0.45, 0.12)


def cash2():
    return chime(784, 1047, 0.20, 0.50, 0.15)


def pop():
    # Fast downward pitch drop with a steep decay reads as a "pop".
    s = sweep(900, 180, 0.2)
    return [x * math.exp(-i / (RATE * 0.04)) for i, x in enumerate(s)]


def blip():
    return samples(0.2, lambda t, _: soft_square(2 * math.pi * 1500 * t, 3)
                   * math.exp(-t / 0.06))


def voltage():
    noise = Noise()

    def fn(t, _):
        hum = math.sin(2 * math.pi * 100 * t) + 0.5 * soft_square(2 * math.pi * 200 * t, 8)
        # Crackle bursts every ~50 ms give the electrical feel.
        burst = 1.0 if (t % 0.05) < 0.012 else 0.15
        return hum * 0.7 + noise() * burst * 0.6
    return samples(0.6, fn)


def bell1():
    # Inharmonic partials are what make a bell sound like a bell.
    return decaying([(660, 1.0), (660 * 2.0, 0.5), (660 * 2.76, 0.35), (660 * 5.4, 0.15)],
                    0.8, 0.25)


def ding():
    return decaying([(1568, 1.0), (1568 * 2.0, 0.3), (1568 * 3.0, 0.1)], 0.6, 0.15)


SOUNDS = {
    "on_saber.wav": on_saber,
    "off_saber.wav": off_saber,
    "buzz1.wav": buzz1,
    "fence.wav": fence,
    "halt.wav": halt,
    "cash1.wav": cash1,
    "cash2.wav": cash2,
    "pop.wav": pop,
    "Blip.wav": blip,
    "voltage.wav": voltage,
    "bell1.wav": bell1,
    "ding.wav": ding,
}


def write(path, data):
    data = normalise(fade(data))
    frames = b"".join(struct.pack("<h", int(round(x * 32767))) for x in data)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sounds.py <sounds folder>")
    out = Path(sys.argv[1])
    for name, make in SOUNDS.items():
        write(out / name, make())


if __name__ == "__main__":
    main()
