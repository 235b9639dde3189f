#!/usr/bin/env python3
"""The rules of the game written down once more, plainly, in Python: the
peer that rules_bench measures the rules kernel against (the same four
colours, a random choice among the movable chips on every throw).

It follows the written rules, not the kernel: positions 0 yard, 1 own start
square, 2..40 track, 41..44 home column, 45 goal; global square = position +
10 x colour (less 40 above 40); a six leaves the yard; the count into the
goal is exact; no landing on an own chip except in the goal, nor on a chip
standing on its own start square; landing on another colour's chip sends it
home; a six throws again; three tries while no chip is out (none after a
chip has just entered the goal); the match ends when one colour is left.

    rules_peer.py [--seconds S] [--seed N]

prints one line: matches, throws, seconds and nanoseconds a throw.
"""
import argparse
import random
import time

GOAL = 45
COLOURS = 4


def square(colour, pos):
    g = pos + 10 * colour
    return g - 40 if g > 40 else g


def movable(pos, colour, value):
    """The colour's chips that may move with `value`: (chip, target, victim or None)."""
    moves = []
    own = pos[colour * 4:colour * 4 + 4]
    for k in range(4):
        p = own[k]
        if p == 0:
            if value != 6:
                continue
            target = 1
        else:
            target = p + value
            if target > GOAL:
                continue
        if target != GOAL and target in own:
            continue
        victim = None
        if target <= 40:
            g = square(colour, target)
            blocked = False
            for chip in range(16):
                c = chip // 4
                q = pos[chip]
                if c == colour or q < 1 or q > 40 or square(c, q) != g:
                    continue
                if q == 1:
                    blocked = True
                else:
                    victim = chip
            if blocked:
                continue
        moves.append((colour * 4 + k, target, victim))
    return moves


def play(rng):
    pos = [0] * 16
    finished = [False] * COLOURS
    left = COLOURS
    turn = 0
    tries = 0
    throws = 0
    while left > 1:
        value = rng.randint(1, 6)
        throws += 1
        moves = movable(pos, turn, value)
        if moves:
            chip, target, victim = moves[rng.randrange(len(moves))]
            pos[chip] = target
            if victim is not None:
                pos[victim] = 0
            if target == GOAL:
                tries = 2
        own = pos[turn * 4:turn * 4 + 4]
        if all(p == GOAL for p in own) and not finished[turn]:
            finished[turn] = True
            left -= 1
            if left <= 1:
                break
        if all(p in (0, GOAL) for p in own) and tries <= 1 and not finished[turn]:
            tries += 1
            continue
        tries = 0
        if value != 6 or finished[turn]:
            turn = (turn + 1) % COLOURS
            for _ in range(COLOURS):
                if not finished[turn]:
                    break
                turn = (turn + 1) % COLOURS
    return throws


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seconds", type=float, default=3.0)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    matches = throws = 0
    start = time.perf_counter()
    while True:
        throws += play(rng)
        matches += 1
        elapsed = time.perf_counter() - start
        if elapsed >= a.seconds:
            break
    print(f"matches {matches} throws {throws} seconds {elapsed:.3f} ns_per_throw {elapsed * 1e9 / throws:.1f}")


if __name__ == "__main__":
    main()
