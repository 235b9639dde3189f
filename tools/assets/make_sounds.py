#!/usr/bin/env python3
"""Synthesises the sound effects: assets/Sound/sfx0.wav ... sfx6.wav.

File number = sound id of the sound-effect controller:
  0 button click, 1 rating chosen (chime), 2 panel closed (whoosh),
  3 spare blip (the game does not play id 3, but the table has 7 entries),
  4 colour or chip touched (wooden knock), 5 end of the winner's stars
  (sparkle), 6 another player won (fanfare).
44.1 kHz, 16-bit PCM, mono; every file fades in and out and peaks below
full scale. Deterministic: fixed random seeds.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

RATE = 44100


def click():
    # A soft tick: a short high sine with a little body below it.
    dur = 0.07
    n = int(dur * RATE)
    hi = synth.tone(1900.0, dur, RATE, env=synth.perc_env(n, RATE, 0.0008, 0.006))
    body = synth.tone(620.0, dur, RATE, ((1.0, 1.0), (2.0, 0.2)), env=synth.perc_env(n, RATE, 0.001, 0.012))
    tick = synth.bandpass(synth.noise(n, synth.seeded(10)), RATE, 3500.0, 2.0)
    tick = [t * e for t, e in zip(tick, synth.perc_env(n, RATE, 0.0005, 0.003))]
    out = [0.45 * a + 0.5 * b + 0.25 * c for a, b, c in zip(hi, body, tick)]
    return out, 0.55


def bell(freq, dur, tau):
    n = int(dur * RATE)
    partials = ((1.0, 1.0), (2.0, 0.35), (2.76, 0.25), (5.4, 0.08))
    return synth.tone(freq, dur, RATE, partials, env=synth.perc_env(n, RATE, 0.002, tau))


def chime():
    # Two bell notes a fifth apart (E6, B6), the second slightly later.
    dur = 1.1
    out = synth.silence(int(dur * RATE))
    synth.mix_into(out, bell(synth.midi_freq(88), 1.0, 0.30), 0, 0.6)
    synth.mix_into(out, bell(synth.midi_freq(95), 0.95, 0.28), int(0.09 * RATE), 0.5)
    return out, 0.6


def whoosh():
    # Band-passed noise whose centre falls while the level swells and dies.
    dur = 0.38
    n = int(dur * RATE)
    centre = [2600.0 * (1.0 - i / n) + 350.0 for i in range(n)]
    air = synth.bandpass(synth.noise(n, synth.seeded(20)), RATE, centre, 1.4)
    env = [math.sin(math.pi * i / n) ** 1.6 for i in range(n)]
    return [a * e for a, e in zip(air, env)], 0.5


def blip():
    # A short bubbly pop: sine gliding down an octave.
    dur = 0.12
    n = int(dur * RATE)
    env = synth.perc_env(n, RATE, 0.002, 0.03)
    out, ph = [], 0.0
    for i in range(n):
        f = 880.0 * 2.0 ** (-i / n)
        ph += synth.TAU * f / RATE
        out.append(math.sin(ph) * env[i])
    return out, 0.5


def knock():
    # Wood block: a few inharmonic modes that die within tens of milliseconds,
    # plus a dull contact transient.
    dur = 0.16
    n = int(dur * RATE)
    out = synth.silence(n)
    for freq, amp, tau in ((410.0, 1.0, 0.035), (1080.0, 0.5, 0.018), (2310.0, 0.22, 0.009)):
        synth.mix_into(out, synth.tone(freq, dur, RATE, env=synth.perc_env(n, RATE, 0.0006, tau)), 0, amp)
    thump = synth.lowpass(synth.noise(n, synth.seeded(40)), RATE, 900.0)
    thump = [t * e for t, e in zip(thump, synth.perc_env(n, RATE, 0.0003, 0.004))]
    synth.mix_into(out, thump, 0, 1.2)
    return out, 0.7


def sparkle():
    # Quick glassy pings climbing a major arpeggio, scattered in time.
    rng = synth.seeded(50)
    dur = 1.2
    out = synth.silence(int(dur * RATE))
    notes = [84, 88, 91, 96, 100, 103, 108, 103, 108]
    for k, note in enumerate(notes):
        start = int((0.06 * k + rng.uniform(0.0, 0.025)) * RATE)
        ping = bell(synth.midi_freq(note), 0.45, 0.12)
        synth.mix_into(out, ping, start, 0.35 * (1.0 - 0.05 * k))
    shimmer = synth.highpass(synth.noise(len(out), rng), RATE, 6000.0)
    env = [math.exp(-i / (0.25 * RATE)) * min(1.0, i / (0.02 * RATE)) for i in range(len(out))]
    synth.mix_into(out, [s * e for s, e in zip(shimmer, env)], 0, 0.08)
    return out, 0.6


def brass(note, dur):
    n = int(dur * RATE)
    partials = tuple((k, 1.0 / k ** 1.1) for k in range(1, 9))
    env = synth.adsr(n, RATE, 0.03, 0.12, 0.75, 0.09)
    t = synth.tone(synth.midi_freq(note), dur, RATE, partials, env=env, vibrato=(5.5, 0.08))
    return synth.lowpass(t, RATE, 3200.0)


def fanfare():
    # G4 C5 E5 | G5 (held) over a C major chord: a short, bright salute.
    beat = 0.15
    out = synth.silence(int(1.6 * RATE))
    melody = [(67, 0, 1), (72, 1, 1), (76, 2, 1), (79, 3, 6)]
    for note, at, length in melody:
        synth.mix_into(out, brass(note, beat * length + 0.05), int(at * beat * RATE), 0.5)
    for note in (60, 64, 67):
        synth.mix_into(out, brass(note, beat * 6 + 0.1), int(3 * beat * RATE), 0.22)
    return out, 0.75


EFFECTS = [click, chime, whoosh, blip, knock, sparkle, fanfare]


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Sound")
    os.makedirs(out_dir, exist_ok=True)
    for sound_id, make in enumerate(EFFECTS):
        signal, peak = make()
        signal = synth.remove_dc(signal)
        signal = synth.fade_edges(signal, RATE)
        signal = synth.normalize(signal, peak)
        path = os.path.join(out_dir, "sfx%d.wav" % sound_id)
        synth.write_wav(path, signal, RATE)
        print("wrote %s (%s, %.2f s)" % (path, make.__name__, len(signal) / RATE))


if __name__ == "__main__":
    main()
