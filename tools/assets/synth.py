"""Small synthesis kit shared by make_sounds.py and make_music.py.

Signals are Python lists of floats in [-1, 1]; everything is mono. Only the
standard library is used (wave, struct, math, random).
"""
import math
import random
import struct
import wave

TAU = 2.0 * math.pi


def silence(n):
    return [0.0] * n


def mix_into(dest, src, start=0, gain=1.0, wrap=False):
    """Adds src into dest from index start. With wrap, samples past the end
    continue at the beginning (used for seamless loops)."""
    n = len(dest)
    for i, s in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dest[j] += s * gain


def adsr(n, rate, attack, decay, sustain, release):
    """Envelope of n samples: linear attack, exponential-ish decay to sustain,
    and a release that reaches exactly 0 at the last sample."""
    a = max(1, int(attack * rate))
    d = max(1, int(decay * rate))
    r = max(1, min(n, int(release * rate)))
    env = []
    for i in range(n):
        if i < a:
            e = i / a
        elif i < a + d:
            t = (i - a) / d
            e = sustain + (1.0 - sustain) * (1.0 - t) ** 2
        else:
            e = sustain
        if i >= n - r:
            e *= (n - 1 - i) / r if r > 1 else 0.0
        env.append(e)
    return env


def perc_env(n, rate, attack, tau):
    """Fast attack, exponential decay with time constant tau, and a short
    fade so the last sample is 0."""
    a = max(1, int(attack * rate))
    fade = min(n, int(0.005 * rate) + 1)
    env = []
    for i in range(n):
        e = i / a if i < a else math.exp(-(i - a) / (tau * rate))
        if i >= n - fade:
            e *= (n - 1 - i) / fade
        env.append(e)
    return env


def tone(freq, dur, rate, partials=((1.0, 1.0),), env=None, vibrato=(0.0, 0.0), phase=0.0):
    """Additive tone: partials are (frequency ratio, amplitude). vibrato is
    (rate Hz, depth in semitones). Partials above the Nyquist limit are left
    out."""
    n = int(dur * rate)
    out = [0.0] * n
    vib_rate, vib_depth = vibrato
    nyquist = rate * 0.45
    parts = [(r, a) for r, a in partials if freq * r < nyquist]
    ph = [phase] * len(parts)
    for i in range(n):
        f = freq
        if vib_depth:
            f *= 2.0 ** (vib_depth * math.sin(TAU * vib_rate * i / rate) / 12.0)
        s = 0.0
        for k, (ratio, amp) in enumerate(parts):
            ph[k] += TAU * f * ratio / rate
            s += amp * math.sin(ph[k])
        out[i] = s
    if env is not None:
        out = [s * e for s, e in zip(out, env)]
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def bandpass(signal, rate, centre, q):
    """State-variable band-pass; centre may be a number or a per-sample list."""
    low = band = 0.0
    out = []
    for i, x in enumerate(signal):
        fc = centre[i] if isinstance(centre, list) else centre
        f = 2.0 * math.sin(math.pi * min(fc, rate * 0.2) / rate)
        high = x - low - band / q
        band += f * high
        low += f * band
        out.append(band)
    return out


def highpass(signal, rate, cutoff):
    rc = 1.0 / (TAU * cutoff)
    alpha = rc / (rc + 1.0 / rate)
    out, prev_x, prev_y = [], 0.0, 0.0
    for x in signal:
        y = alpha * (prev_y + x - prev_x)
        out.append(y)
        prev_x, prev_y = x, y
    return out


def lowpass(signal, rate, cutoff):
    dt = 1.0 / rate
    alpha = dt / (1.0 / (TAU * cutoff) + dt)
    out, y = [], 0.0
    for x in signal:
        y += alpha * (x - y)
        out.append(y)
    return out


def fade_edges(signal, rate, fade_in=0.003, fade_out=0.02):
    n = len(signal)
    a = max(1, int(fade_in * rate))
    b = max(1, int(fade_out * rate))
    out = list(signal)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def normalize(signal, peak):
    m = max((abs(s) for s in signal), default=0.0)
    if m == 0.0:
        return list(signal)
    return [s * peak / m for s in signal]


def remove_dc(signal):
    if not signal:
        return signal
    mean = sum(signal) / len(signal)
    return [s - mean for s in signal]


def midi_freq(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def write_wav(path, signal, rate):
    """16-bit PCM mono. Values are clamped to [-1, 1] (callers normalise
    below that, so nothing is actually clipped)."""
    frames = bytearray()
    for s in signal:
        v = int(round(max(-1.0, min(1.0, s)) * 32767.0))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def seeded(seed):
    return random.Random(seed)
