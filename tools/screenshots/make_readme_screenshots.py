#!/usr/bin/env python3
"""Makes the README's pictures from the real game: `ludo --driver` in a window
on a virtual X server (xvfb-run), played through the automation driver with
the keys as a player would, screenshots by the driver's `screenshot`:

  docs/screenshots/main-menu.png       the main menu, the key focus on Play
  docs/screenshots/colour-choice.png   choosing a colour against the computer
  docs/screenshots/match.png           a match, the key focus on a chip
  docs/screenshots/online-waiting.png  waiting for a friend (a local ludo-relay)

Run it again whenever one of these screens changes:
  python3 tools/screenshots/make_readme_screenshots.py [BUILD_DIR]   (default: build)
The build must have `ludo` and `ludo-relay`; xvfb-run must be installed."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "docs", "screenshots")
SIZE = "540x960"


class Game:
    """One `ludo --driver` in its own virtual X server."""

    def __init__(self, build, data_dir, extra=()):
        args = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", os.path.join(build, "ludo"), "--driver",
                "--screen", SIZE, "--lang", "EN", "--seed", "7", "--data-dir", data_dir] + list(extra)
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            sys.exit("ludo ended while answering: " + command)
        reply = json.loads(line)
        if not reply.get("ok"):
            sys.exit("ludo refused %r: %s" % (command, reply.get("error")))
        return reply

    def state(self):
        return self.send("state")["state"]

    def until(self, condition, seconds=10):
        if not self.send("until %s %s" % (condition, seconds))["met"]:
            sys.exit("not reached in %s s: %s" % (seconds, condition))

    def press_by_keys(self, label):
        """Moves the key focus to the button `label` and presses Enter."""
        for _ in range(16):
            focus = self.state()["keyFocus"]
            if focus and label in (focus["text"], focus["style"]):
                self.send("key Return")
                self.send("frames 30")
                return
            self.send("key Down")
        sys.exit("no button %r on the screen" % label)

    def shot(self, name):
        self.send("frames 40")  # what slides in has settled
        path = os.path.join(OUT, name)
        self.send("screenshot " + path)
        print("wrote", os.path.relpath(path, ROOT))

    def quit(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


def past_the_consent_screen(g):
    """A new player accepts the terms, then switches ads off (as buying the
    ad-free game does), so no ad covers the pictures."""
    g.until("consent.open == true")
    g.press_by_keys("I have read and accept the Terms of Service and the Privacy Policy.")
    g.press_by_keys("Start game")
    g.until("consent.open == false")
    g.send("call AdsController disableAds")
    g.send("frames 60")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    if not shutil.which("xvfb-run"):
        sys.exit("xvfb-run is not installed (Debian package xvfb)")
    os.makedirs(OUT, exist_ok=True)
    data = tempfile.mkdtemp(prefix="ludo-shots-")
    port = free_udp_port()
    relay = subprocess.Popen([os.path.join(build, "relay", "ludo-relay"), "--port", str(port)],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        g = Game(build, data, ["--relay", "127.0.0.1:%d" % port])
        past_the_consent_screen(g)
        g.send("key Down")  # the key focus on the first button
        g.shot("main-menu.png")

        g.press_by_keys("Play")
        g.until("gameStatus == 2")
        g.press_by_keys("Play against the computer")
        g.press_by_keys("Players4")
        g.press_by_keys("Medium")
        g.until("gameStatus == 3")
        g.send("key Tab")  # the focus ring on the first colour
        g.shot("colour-choice.png")
        g.send("key 2")  # blue
        g.until("gameStatus == 101", 5)
        # Until blue throws a six with chips to choose from: the die is rigged
        # for the picture only; the throws and moves are the game's own.
        for _ in range(200):
            s = g.state()
            if s["playerTurn"] == 1 and s["gameStatus"] == 101:
                g.send("die 6")
                g.send("key Space")
                g.until("gameStatus == 95", 10)
                g.send("key Tab")
                g.send("key Return")  # the path shown
                break
            if s["popup"]["open"]:
                g.send("wait 0.5")
                g.press_by_keys("Ok")
            g.send("frames 20")
        g.shot("match.png")
        g.quit()

        g = Game(build, data, ["--relay", "127.0.0.1:%d" % port])
        g.send("frames 30")
        g.press_by_keys("Play")
        g.until("gameStatus == 2")
        g.send("frames 30")
        if g.state()["popup"]["open"]:  # the match left above is offered again: not now
            g.send("wait 0.5")
            g.press_by_keys("No")
            g.until("popup.open == false", 3)
        g.press_by_keys("Play online with a friend")
        g.until("gameStatus == 7", 5)
        g.press_by_keys("4 players")  # the room's size comes first
        g.until("gameStatus == 8", 10)
        g.send("tap 270 800")  # on nothing: the picture without the key focus
        g.shot("online-waiting.png")
        g.quit()
    finally:
        relay.stdin.close()
        relay.terminate()
        relay.wait(timeout=10)
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
