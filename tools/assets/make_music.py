#!/usr/bin/env python3
"""Synthesises the two background pieces: assets/Audio/music1.wav (menu, a
bouncy 4/4 tune in C major) and assets/Audio/music2.wav (match, a light
waltz in F major).

Both are mono 22.05 kHz 16-bit PCM and loop cleanly:
  * the tempo is chosen so that a beat is a whole number of samples, and a
    piece is a whole number of bars, so the loop point falls on a downbeat;
  * every note's envelope (attack, decay, release) ends inside the piece, and
    the last bar lets its notes ring out before the end, so the file starts
    and ends at (near) silence and the end joins the start without a click;
  * mixing wraps around the end anyway, so a tail could never be cut off.
Layers: bass, chord stabs, a soft pad, the melody and soft percussion.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

RATE = 22050

NOTE_NAMES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6,
              "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10)}


def midi(name):
    """'C5' -> 72, 'Bb4' -> 70."""
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + NOTE_NAMES[pitch]


def chord(name):
    """'Am' -> root pitch class and the chord's intervals."""
    root = name[:2] if len(name) > 1 and name[1] in "#b" else name[:1]
    return NOTE_NAMES[root], CHORD_SHAPES[name[len(root):]]


def parse_melody(text):
    """'E5:1 G5:.5 r:.5' -> [(midi or None, beats), ...]"""
    out = []
    for token in text.split():
        note, beats = token.split(":")
        out.append((None if note == "r" else midi(note), float(beats)))
    return out


class Piece:
    def __init__(self, bpm, beats_per_bar, bars):
        self.beat = RATE * 60 // bpm
        assert self.beat * bpm == RATE * 60, "beat must be a whole number of samples"
        self.beats_per_bar = beats_per_bar
        self.bars = bars
        self.length = self.beat * beats_per_bar * bars
        self.out = synth.silence(self.length)

    def at(self, bar, beat):
        return int(round((bar * self.beats_per_bar + beat) * self.beat))

    def add(self, signal, start, gain):
        # Wrap so a tail that crossed the end would reappear at the start.
        synth.mix_into(self.out, signal, start, gain, wrap=True)

    def seconds(self, beats):
        return beats * self.beat / RATE


# --- Instruments -----------------------------------------------------------

def bass(note, dur):
    n = int(dur * RATE)
    env = synth.perc_env(n, RATE, 0.006, 0.35)
    return synth.tone(synth.midi_freq(note), dur, RATE, ((1.0, 1.0), (2.0, 0.45), (3.0, 0.12)), env=env)


def stab(note, dur):
    n = int(dur * RATE)
    env = synth.perc_env(n, RATE, 0.004, 0.16)
    return synth.tone(synth.midi_freq(note), dur, RATE, ((1.0, 1.0), (2.0, 0.3), (3.0, 0.1), (4.0, 0.05)), env=env)


def pad(note, dur):
    n = int(dur * RATE)
    env = synth.adsr(n, RATE, 0.25, 0.3, 0.8, 0.3)
    f = synth.midi_freq(note)
    a = synth.tone(f, dur, RATE, ((1.0, 1.0), (2.0, 0.15)))
    b = synth.tone(f * 1.004, dur, RATE, ((1.0, 1.0),), phase=1.3)
    return [(x + y) * 0.5 * e for x, y, e in zip(a, b, env)]


def lead(note, dur):
    n = int(dur * RATE)
    env = synth.adsr(n, RATE, 0.018, 0.12, 0.7, min(0.08, dur * 0.3))
    return synth.tone(synth.midi_freq(note), dur, RATE, ((1.0, 1.0), (2.0, 0.2), (3.0, 0.07)), env=env,
                      vibrato=(5.0, 0.1))


def kick():
    dur = 0.22
    n = int(dur * RATE)
    env = synth.perc_env(n, RATE, 0.002, 0.07)
    out, ph = [], 0.0
    for i in range(n):
        f = 45.0 + 75.0 * math.exp(-i / (0.03 * RATE))
        ph += synth.TAU * f / RATE
        out.append(math.sin(ph) * env[i])
    return out


def shaker(rng, bright=1.0):
    dur = 0.07
    n = int(dur * RATE)
    hiss = synth.highpass(synth.noise(n, rng), RATE, 5000.0)
    env = synth.perc_env(n, RATE, 0.004, 0.015 * bright)
    return [h * e for h, e in zip(hiss, env)]


def snap(rng):
    dur = 0.12
    n = int(dur * RATE)
    body = synth.bandpass(synth.noise(n, rng), RATE, 1700.0, 1.5)
    env = synth.perc_env(n, RATE, 0.002, 0.035)
    return [b * e for b, e in zip(body, env)]


def woodblock(note):
    dur = 0.1
    n = int(dur * RATE)
    env = synth.perc_env(n, RATE, 0.001, 0.025)
    return synth.tone(synth.midi_freq(note), dur, RATE, ((1.0, 1.0), (2.7, 0.3)), env=env)


# --- Arrangement -------------------------------------------------------------

def chord_notes(name, low):
    """Chord tones placed from MIDI note low upwards (close position)."""
    root, shape = chord(name)
    base = low + (root - low) % 12
    return [base + i for i in shape]


def render(piece, chords, melody_text, style, seed):
    rng = synth.seeded(seed)
    beat_s = piece.seconds(1)
    last_bar = piece.bars - 1

    # chords: one entry per bar, "Dm G" splits the bar in two.
    for bar, names in enumerate(chords):
        parts = names.split()
        span = piece.beats_per_bar / len(parts)
        for k, name in enumerate(parts):
            root_pc, _ = chord(name)
            root = 36 + root_pc if root_pc <= 7 else 24 + root_pc  # keep the bass between E1 and G2+
            start_beat = k * span
            final = bar == last_bar
            # Pad: held across the chord, overlapping the next one a little,
            # except at the very end where it must fade out inside the piece.
            pad_len = span * beat_s + (0.12 if not final else -0.35 * beat_s)
            for note in chord_notes(name, 55):
                piece.add(pad(note, pad_len), piece.at(bar, start_beat), 0.045)
            if style == "four":
                # Bass on 1 and 3 (root, then fifth), stabs on 2 and 4.
                bass_beats = [0.0] if len(parts) == 2 else [0.0, 2.0]
                for j, b in enumerate(bass_beats):
                    note = root + (7 if j == 1 else 0)
                    piece.add(bass(note, 1.8 * beat_s if not final else 1.4 * beat_s),
                              piece.at(bar, start_beat + b), 0.34)
                stab_beats = [1.0] if len(parts) == 2 else [1.0, 3.0]
                if final:
                    stab_beats = [1.0]
                for b in stab_beats:
                    for note in chord_notes(name, 60):
                        piece.add(stab(note, 0.5 * beat_s), piece.at(bar, start_beat + b), 0.12)
            else:
                # Waltz: bass on 1 (root, fifth on even bars), stabs on 2 and 3.
                note = root + (7 if bar % 2 else 0)
                piece.add(bass(note, 1.6 * beat_s if not final else 1.2 * beat_s), piece.at(bar, start_beat), 0.34)
                for b in ([1.0, 2.0] if not final else [1.0]):
                    for n in chord_notes(name, 60):
                        piece.add(stab(n, 0.45 * beat_s), piece.at(bar, start_beat + b), 0.1)

    # Melody.
    position = 0.0
    for note, beats in parse_melody(melody_text):
        if note is not None:
            bar, beat_in_bar = divmod(position, piece.beats_per_bar)
            dur = beats * beat_s * 0.95
            piece.add(lead(note, dur), piece.at(int(bar), beat_in_bar), 0.3)
        position += beats
    assert abs(position - piece.bars * piece.beats_per_bar) < 1e-9, "melody must fill every bar"

    # Percussion, soft.
    for bar in range(piece.bars):
        for eighth in range(piece.beats_per_bar * 2):
            b = eighth / 2.0
            accent = 1.0 if eighth % 2 else 0.6
            piece.add(shaker(rng), piece.at(bar, b), 0.05 * accent)
        if style == "four":
            for b in (0.0, 2.0):
                piece.add(kick(), piece.at(bar, b), 0.28)
            for b in (1.0, 3.0):
                piece.add(snap(rng), piece.at(bar, b), 0.08)
            if bar % 4 == 3:  # a little woodblock pickup into the next phrase
                for b, note in ((3.0, 79), (3.5, 84)):
                    piece.add(woodblock(note), piece.at(bar, b), 0.12)
        else:
            piece.add(kick(), piece.at(bar, 0.0), 0.24)
            for b in (1.0, 2.0):
                piece.add(snap(rng), piece.at(bar, b), 0.04)
            if bar % 8 == 7:
                for b, note in ((2.0, 77), (2.5, 84)):
                    piece.add(woodblock(note), piece.at(bar, b), 0.12)

    # No DC removal: every layer is built from zero-mean tones and noise, and
    # shifting the signal would move the silent loop point off zero.
    return synth.normalize(piece.out, 0.7)


MENU_CHORDS = ["C", "Am", "F", "G", "C", "Am", "Dm G", "C",
               "F", "G", "Em Am", "Dm G", "C", "F", "G", "C"]
MENU_MELODY = """
E5:1 G5:.5 E5:.5 C5:1 G4:1
A4:1 C5:.5 E5:.5 A5:1.5 r:.5
F5:1 E5:.5 D5:.5 C5:1 A4:1
B4:1 D5:.5 G5:.5 F5:1 D5:1
E5:1 G5:.5 E5:.5 C6:1 G5:1
A5:1 G5:.5 E5:.5 C5:1.5 r:.5
D5:1 F5:1 G5:.5 F5:.5 D5:1
C5:2 r:.5 G4:.5 A4:.5 B4:.5
C5:1 A4:.5 C5:.5 F5:1 A5:1
G5:1.5 F5:.5 E5:.5 D5:.5 B4:1
E5:1 G5:1 A5:1 C6:1
F5:.5 E5:.5 D5:1 B4:1 G4:1
C5:.5 E5:.5 G5:.5 C6:.5 E6:1 C6:1
A5:1 F5:.5 A5:.5 C6:1 A5:1
G5:1 B5:.5 D6:.5 B5:.5 G5:.5 F5:.5 D5:.5
C6:1.5 r:2.5
"""

MATCH_CHORDS = ["F", "F", "Gm", "C", "C7", "C7", "F", "F",
                "Bb", "Bb", "F", "Dm", "Gm", "C", "F", "F",
                "Bb", "Bb", "F", "Dm", "Gm", "C7", "F", "F"]
MATCH_MELODY = """
A4:1 C5:1 F5:1
A5:2 G5:1
G5:1 F5:1 D5:1
E5:2 C5:1
Bb4:1 C5:1 E5:1
G5:2 Bb5:1
A5:1 G5:1 F5:1
F5:2 r:1
D5:1 F5:1 Bb5:1
D6:2 C6:1
A5:1 F5:1 C5:1
D5:2 F5:1
G5:1 Bb5:1 G5:1
E5:2 G5:1
F5:1 A5:1 C6:1
F5:2 r:1
F5:1 D5:1 F5:1
Bb5:2 A5:1
A5:1 F5:1 A5:1
D6:2 A5:1
Bb5:1 A5:1 G5:1
E5:1 G5:1 Bb5:1
A5:1 G5:1 E5:1
F5:1.5 r:1.5
"""


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Audio")
    os.makedirs(out_dir, exist_ok=True)
    songs = [
        ("music1.wav", Piece(bpm=120, beats_per_bar=4, bars=16), MENU_CHORDS, MENU_MELODY, "four", 1),
        ("music2.wav", Piece(bpm=126, beats_per_bar=3, bars=24), MATCH_CHORDS, MATCH_MELODY, "waltz", 2),
    ]
    for name, piece, chords, melody, style, seed in songs:
        assert len(chords) == piece.bars
        signal = render(piece, chords, melody, style, seed)
        path = os.path.join(out_dir, name)
        synth.write_wav(path, signal, RATE)
        jump = abs(signal[-1] - signal[0]) * 32767
        print("wrote %s: %.2f s, first %.0f, last %.0f, loop jump %.0f (of 32767)" %
              (path, len(signal) / RATE, signal[0] * 32767, signal[-1] * 32767, jump))


if __name__ == "__main__":
    main()
