#!/usr/bin/env python3
"""Synthesises the dialog kit's three sounds into assets/Sound:

  dialog_button.wav   an ordinary dialog button (a rounded two-partial tap)
  dialog_exit.wav     a close or exit button (a short falling pair of tones)
  quick_message.wav   a quick message dropping in (a soft rising two-note ping)

44.1 kHz, 16-bit PCM, mono, faded in and out, peaking below full scale, like
the game's other effects (make_sounds.py). Deterministic.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

RATE = 44100


def button():
    # A rounded tap: a mid sine with its octave, dying within 60 ms, and a
    # breath of band-passed noise for the contact.
    dur = 0.09
    n = int(dur * RATE)
    body = synth.tone(880.0, dur, RATE, ((1.0, 1.0), (2.0, 0.3)), env=synth.perc_env(n, RATE, 0.001, 0.018))
    tick = synth.bandpass(synth.noise(n, synth.seeded(61)), RATE, 2800.0, 2.5)
    tick = [t * e for t, e in zip(tick, synth.perc_env(n, RATE, 0.0005, 0.004))]
    return [0.8 * a + 0.3 * b for a, b in zip(body, tick)], 0.55


def exit_tone():
    # Two short notes a fourth apart, the lower one last: "closed".
    dur = 0.22
    out = synth.silence(int(dur * RATE))
    for note, at in ((79, 0.0), (74, 0.07)):
        length = 0.14
        m = int(length * RATE)
        t = synth.tone(synth.midi_freq(note), length, RATE, ((1.0, 1.0), (3.0, 0.12)),
                       env=synth.perc_env(m, RATE, 0.002, 0.04))
        synth.mix_into(out, t, int(at * RATE), 0.6)
    return out, 0.55


def message():
    # A soft bell pair rising a major sixth, as a banner drops in.
    dur = 0.6
    out = synth.silence(int(dur * RATE))
    for note, at, gain in ((76, 0.0, 0.55), (85, 0.1, 0.45)):
        length = 0.5
        m = int(length * RATE)
        t = synth.tone(synth.midi_freq(note), length, RATE, ((1.0, 1.0), (2.0, 0.25), (2.76, 0.12)),
                       env=synth.perc_env(m, RATE, 0.003, 0.14))
        synth.mix_into(out, t, int(at * RATE), gain)
    return out, 0.6


SOUNDS = [("dialog_button", button), ("dialog_exit", exit_tone), ("quick_message", message)]


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Sound")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS:
        signal, peak = make()
        signal = synth.remove_dc(signal)
        signal = synth.fade_edges(signal, RATE)
        signal = synth.normalize(signal, peak)
        path = os.path.join(out_dir, name + ".wav")
        synth.write_wav(path, signal, RATE)
        print("wrote %s (%.2f s)" % (path, len(signal) / RATE))


if __name__ == "__main__":
    main()
