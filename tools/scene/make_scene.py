#!/usr/bin/env python3
"""Writes the game's main scene, assets/scenes/main.json (standard library only).

The board geometry here repeats app/scene_board_layout.h (the yard spots, the
yards' centres, the counter badges); the scene tests load the written file and
check every chip and marker against the C++ layout, so a drift shows there.

Every object and component of the match's test scene (tests/match/scene_match.json)
is carried over: components the scene below lacks are added with their values,
and values it does not set on shared components are filled in from there.

    python3 tools/scene/make_scene.py
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "scenes", "main.json")
MATCH_SCENE = os.path.join(ROOT, "tests", "match", "scene_match.json")

COLOURS = ["Red", "Blue", "Yellow", "Green"]
PLAYER = [[1, 0, 0, 1], [0, 0, 1, 1], [1, 0.9216, 0.0157, 1], [0, 1, 0, 1]]
SHIFT = [(0.0, 0.0), (0.0, 6.199), (6.198, 6.199), (6.198, 0.0)]
CENTRE = (3.1765, 2.462)
BOARD_HALF = 4.95
YARD_HALF = 1.42
SPOT = 0.56
CHIP_HEIGHT = 0.28
CHIP_SCALE = [0.8, 0.02, 0.8]
RIG_LAYER = 8  # the colour-choice rig: seen only by its own camera
NOT_RIG = -(1 << RIG_LAYER) - 1  # every layer but the rig's (as a signed 32-bit mask)

# Values that only the visuals decide: the match's test scene stands in for
# them with plain shapes, and they are not carried over.
VISUAL_TYPES = {"MeshRenderer", "Camera", "Light", "ParticleEmitter", "TextMesh"}


def r(v):
    return round(v, 4)


def yard_centre(c):
    return (CENTRE[0] - 6.198 / 2 + SHIFT[c][0], CENTRE[1] - 6.199 / 2 + SHIFT[c][1])


def yard_spot_local(k):
    cx, cz = CENTRE[0] - 6.198 / 2, CENTRE[1] - 6.199 / 2
    return (cx + (-SPOT if k % 2 == 0 else SPOT), cz + (SPOT if k < 2 else -SPOT))


def counter_spot(c):
    x, z = yard_centre(c)
    sx = 1 if CENTRE[0] > x else -1
    sz = 1 if CENTRE[1] > z else -1
    return (x + sx * (YARD_HALF - 0.3), z + sz * (YARD_HALF - 0.3))


def obj(name, parent=None, position=None, rotation=None, scale=None, active=True, values=None, components=()):
    o = {"name": name}
    if parent:
        o["parent"] = parent
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [r(v) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    if values:
        o["values"] = values
    if components:
        o["components"] = [{"type": t, "values": v} if v else {"type": t} for t, v in components]
    return o


def static_body(shape, size, friction=0.7, restitution=0.5):
    return ("Rigidbody", {"shape": shape, "size": size, "friction": friction, "restitution": restitution})


# --- The consent screen: four panels of the retained-mode UI under
# "Panel-GDPR" (a full-screen shade, each with a card of a fixed design size
# that the screen scales down where it does not fit). Texts are keys of sheet
# "ADS", set on the objects as "textKey".
INK = [0.12, 0.13, 0.16, 1]
BUTTON = {"background": [0.13, 0.44, 0.84, 1], "textColor": [1, 1, 1, 1], "fontSize": 18}
LINK = {"background": [0.86, 0.89, 0.95, 1], "textColor": [0.1, 0.3, 0.7, 1], "fontSize": 16}
CARD = [560, 600]


def ui_at(x, y, w, h):
    """Placement of a card's child: (x, y) from the card's top centre, y downwards."""
    return {"size": [w, h], "anchor": [0.5, 1], "pivot": [0.5, 1]}, [x, -y, 0]


def ui_label(name, parent, key, x, y, w, h, size=17, bold=False, align="UpperLeft", color=INK):
    place, pos = ui_at(x, y, w, h)
    place.update({"text": key, "fontSize": size, "bold": bold, "alignment": align, "color": color, "wrap": True})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UILabel", place)])


def ui_button(name, parent, key, method, x, y, w, h, look=BUTTON, interactable=True):
    place, pos = ui_at(x, y, w, h)
    place.update(look)
    place.update({"text": key, "interactable": interactable, "target": "Panel-GDPR", "method": method})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UIButton", place)])


def ui_toggle(name, parent, key, method, x, y, w, h, size=17):
    place, pos = ui_at(x, y, w, h)
    place.update({"text": key, "fontSize": size, "textColor": INK, "target": "Panel-GDPR", "method": method})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UIToggle", place)])


def panel(name, card_height=CARD[1]):
    card = name + "-Card"
    return card, [
        obj(name, parent="Panel-GDPR", active=False, components=[("UIPanel", {
            "stretch": True, "size": [0, 0], "color": [0.04, 0.05, 0.08, 0.97]})]),
        obj(card, parent=name, components=[("UIPanel", {"size": [CARD[0], card_height], "color": [0.97, 0.96, 0.93, 1]})]),
    ]


def consent_screen():
    objs = [obj("Panel-GDPR", components=[
        ("tempFixGDPR", None),
        ("GDPR_Controller", {
            "gameName": "Ludo", "hideObjects": ["GameLudo", "Dice"],
            "gdprPanelNew": "GDPR-PanelNew", "startPanel": "GDPR-StartPanel", "leanMorePanel": "GDPR-LearnMore",
            "settingSharingPanel": "GDPR-Settings", "startButton": "GDPR-StartButton",
            "gameNameLabel": "GDPR-GameName", "learnHeader": "GDPR-LearnHeader",
            "advertisementToggle": "GDPR-AdToggle", "supportAndAnalyticsToggle": "GDPR-AnalyticsToggle",
            "acceptToggle": "GDPR-AcceptToggle", "pauseGameGO": "_init", "pauseGameFunc": "showHideExternalGui",
            "colButtonDisabled": [0.62, 0.64, 0.67, 1], "colButtonEnabled": [0.13, 0.55, 0.25, 1],
            "termsOfServiceURL": "https://example.org/ludo/terms-of-service",
            "privacyPolicyURL": "https://example.org/ludo/privacy-policy"})])]
    card, o = panel("GDPR-PanelNew", 540)
    objs += o + [
        ui_label("GDPR-GameName", card, "", 0, 18, 520, 50, size=36, bold=True, align="MiddleCenter"),
        ui_label("GDPR-Title", card, "GDPR_TITLE", 0, 74, 520, 34, size=22, bold=True, align="MiddleCenter"),
        ui_label("GDPR-Body", card, "GDPR_BODY", 0, 116, 520, 130),
        ui_button("GDPR-LearnMoreButton", card, "GDPR_LEARN_MORE", "buttonLeanMore", -134, 256, 252, 46),
        ui_button("GDPR-SettingsButton", card, "GDPR_PRIVACY_SETTINGS", "buttonPrivacySettings", 134, 256, 252, 46),
        ui_button("GDPR-TermsButton", card, "GDPR_TERMS", "tosClicked", -134, 314, 252, 38, look=LINK),
        ui_button("GDPR-PrivacyButton", card, "GDPR_PRIVACY_POLICY", "privacyClicked", 134, 314, 252, 38, look=LINK),
        ui_toggle("GDPR-AcceptToggle", card, "GDPR_ACCEPT", "toggleAcceptGDPR", 0, 368, 520, 64),
        ui_button("GDPR-StartButton", card, "GDPR_START", "buttonStartGame", 0, 454, 300, 60, interactable=False),
    ]
    card, o = panel("GDPR-LearnMore")
    objs += o + [
        ui_label("GDPR-LearnHeader", card, "GDPR_LEARN_HEADER", 0, 18, 520, 70, size=24, bold=True, align="MiddleCenter"),
        ui_label("GDPR-LearnBody", card, "GDPR_LEARN_BODY", 0, 100, 520, 390),
        ui_button("GDPR-LearnBack", card, "GDPR_BACK", "buttonBack", 0, 520, 220, 54),
    ]
    card, o = panel("GDPR-Settings")
    objs += o + [
        ui_label("GDPR-SettingsTitle", card, "GDPR_PRIVACY_SETTINGS", 0, 18, 520, 40, size=24, bold=True,
                 align="MiddleCenter"),
        ui_label("GDPR-SettingsIntro", card, "GDPR_SETTINGS_INTRO", 0, 66, 520, 80),
        ui_toggle("GDPR-AdToggle", card, "GDPR_ADVERTISING", "toggleAdvertisement", 0, 150, 520, 48, size=19),
        ui_label("GDPR-AdInfo", card, "GDPR_ADVERTISING_INFO", 0, 200, 520, 80, size=15),
        ui_toggle("GDPR-AnalyticsToggle", card, "GDPR_ANALYTICS", "toggleSupportAndAnalytics", 0, 286, 520, 48, size=19),
        ui_label("GDPR-AnalyticsInfo", card, "GDPR_ANALYTICS_INFO", 0, 336, 520, 80, size=15),
        ui_button("GDPR-SaveButton", card, "GDPR_SAVE", "acceptClicked", 0, 446, 300, 54),
        ui_button("GDPR-SettingsBack", card, "GDPR_BACK", "buttonBack", 0, 520, 220, 54),
    ]
    card, o = panel("GDPR-StartPanel", 200)
    objs += o + [ui_label("GDPR-Welcome", card, "GDPR_WELCOME", 0, 20, 520, 160, size=24, bold=True, align="MiddleCenter")]
    return objs


def scene():
    cx, cz = CENTRE
    objs = [
        obj("_init", components=[("_init", {"AppName": "Ludo", "AndroidID": "org.ludo.board", "OnOffSwitch2Enable": True,
                                            "ludoBoards": ["GUI/Board0", "GUI/Board1", "GUI/Board2"]})]),
        obj("AudioController", components=[("AudioController", {
            "sounds": ["Sound/sfx%d" % k for k in range(7)], "on": True, "voiceOff": False})]),
        obj("MusicController", components=[("MusicController", {
            "songNames": ["music1", "music2"], "on": True, "autoStart": True, "autoStartWithID": 0})]),
        # The consent screen comes before the ads controller: its migration runs
        # when it is created, before the controller looks for a consent record.
        *consent_screen(),
        obj("AdsController", components=[("AdsController", {
            "timedInterstitial": False, "minDelayBetweenAds": 60, "showInterstitialOnSceneLoaded": False,
            "bannerPostion": "BOTTOM"})]),
        obj("GN-Handler", components=[("GN-Handler", None)]),
        # Sharing and the star rating are not built yet: their objects are here
        # so that calls to them find the object and log "no receiver".
        obj("GameFunctions", components=[("Multiplayer", None)]),
        # Online play: the room on the relay server and the command channel.
        obj("RoomClient", components=[("RoomClient", None), ("RPC_TurnBased_Controller", None)]),
        obj("StarRating"),
        # The board camera looks straight down at the board's centre; the shell
        # sets its height from the screen's shape, BoardCameraFit the view angle.
        obj("MainCamera", position=[cx, 15.29, cz], rotation=[90, 0, 0], values={"tag": "MainCamera"},
            components=[("Camera", {"fieldOfView": 62, "near": 0.5, "far": 80, "main": True, "depth": 0,
                                    "backgroundColor": [0.09, 0.11, 0.15, 1], "cullingMask": NOT_RIG}),
                        ("BoardCameraFit", {"halfExtent": BOARD_HALF + 0.3})]),
        obj("Sun", rotation=[58, -32, 0], components=[("Light", {
            "type": "directional", "color": [1.0, 0.96, 0.88, 1], "intensity": 1.05, "shadows": True,
            "shadowStrength": 0.55})]),
        obj("Ambient", components=[("Light", {
            "type": "ambient", "color": [0.62, 0.66, 0.74, 1], "groundColor": [0.32, 0.29, 0.26, 1],
            "intensity": 1.0})]),
        obj("Floor", position=[cx, -0.15, cz], components=[
            ("MeshRenderer", {"mesh": "plane", "size": [60, 0, 60], "color": [0.13, 0.17, 0.2, 1],
                              "specular": 0.05, "castShadows": False}),
            static_body("plane", [60, 1, 60])]),
        obj("GameLudo", position=[0, 0, 0], components=[
            ("LudoGameLogic", {"waitPlayerMove": 14, "displayAds": False}),
            ("BoardControl", {"boards": ["Board0", "Board1", "Board2"]})]),
    ]
    for b in range(3):
        objs.append(obj("Board%d" % b, parent="GameLudo", position=[0, 0, 0], active=(b == 0),
                        components=[("MeshRenderer", None), ("BoardModel", {"style": b})]))
    objs.append(obj("GameBoard", parent="GameLudo", position=[cx, 0, cz],
                    components=[static_body("plane", [2 * BOARD_HALF, 0.15, 2 * BOARD_HALF])]))
    # Walls that keep the thrown die on the board (no picture: the board's rim
    # shows the edge).
    w = BOARD_HALF + 0.25
    for name, pos, size in (("WallEast", [cx + w, 2.0, cz], [0.5, 4.0, 2 * w + 0.5]),
                            ("WallWest", [cx - w, 2.0, cz], [0.5, 4.0, 2 * w + 0.5]),
                            ("WallNorth", [cx, 2.0, cz + w], [2 * w + 0.5, 4.0, 0.5]),
                            ("WallSouth", [cx, 2.0, cz - w], [2 * w + 0.5, 4.0, 0.5])):
        objs.append(obj(name, parent="GameLudo", position=pos, components=[static_body("box", size)]))
    for c, word in enumerate(COLOURS):
        frame = word + "Chips"
        objs.append(obj(frame, parent="GameLudo", position=[SHIFT[c][0], 0, SHIFT[c][1]]))
        for k in range(4):
            x, z = yard_spot_local(k)
            objs.append(obj("%s%d" % (word, k + 1), parent=frame, position=[x, CHIP_HEIGHT / 2, z], scale=CHIP_SCALE,
                            components=[("MeshRenderer", None), ("ChipModel", {"colour": c}),
                                        ("Rigidbody", {"shape": "cylinder", "radius": 0.5,
                                                       "height": CHIP_HEIGHT / CHIP_SCALE[1]}),
                                        ("BrikkeLogic", None)]))
    for name in ["MoveStep%d" % i for i in range(1, 6)] + ["MoveStep"]:
        objs.append(obj(name, parent="GameLudo", position=[0, -1, 0],
                        components=[("MeshRenderer", {"color": [1, 1, 1, 1], "unlit": True}),
                                    ("MarkerModel", {"radius": 0.33})]))
    for c in range(4):
        x, z = yard_centre(c)
        col = PLAYER[c]
        objs.append(obj("FlashCircle%d" % c, parent="GameLudo", position=[x, 0.06, z], components=[
            ("ParticleEmitter", {"emit": False, "rate": 90, "lifetime": 0.9, "speed": 0.12, "velocity": [0, 0.7, 0],
                                 "size": 0.24, "endSize": 0.06, "shape": "ring", "radius": YARD_HALF - 0.12,
                                 "color": col, "endColor": col[:3] + [0], "maxParticles": 200,
                                 "additive": True, "seed": 11 + c})]))
    objs.append(obj("StarEmitter", parent="GameLudo", position=[cx, 0.7, cz], components=[
        ("ParticleEmitter", {"emit": False, "rate": 180, "lifetime": 1.6, "speed": 3.2, "size": 0.3, "endSize": 0.06,
                             "shape": "sphere", "radius": 0.3, "gravity": 2.5, "color": [1, 0.88, 0.25, 1],
                             "endColor": [1, 1, 1, 0], "maxParticles": 600, "additive": True, "seed": 7})]))
    for c in range(4):
        x, z = counter_spot(c)
        objs.append(obj("ChipsInGoal%d" % c, parent="GameLudo", position=[x, 0.012, z], rotation=[90, 0, 0],
                        components=[("TextMesh", {"text": "", "characterSize": 0.36, "color": [1, 1, 1, 1],
                                                  "anchor": "middleCenter"})]))
    # The die rests in the middle of the board; a throw starts from the spawn
    # point above the far (yellow and blue) side and is pushed towards -z.
    objs.append(obj("Dice", position=[cx, 0, cz]))
    objs.append(obj("d6-0", parent="Dice", position=[-0.148, 0.35, -0.026], components=[
        ("MeshRenderer", None), ("DieModel", None),
        ("Rigidbody", {"shape": "box", "size": [0.7, 0.7, 0.7], "mass": 1, "friction": 0.6, "restitution": 0.4,
                       "linearDamping": 0.1, "angularDamping": 0.3, "linearSleep": 0.1, "angularSleep": 0.3}),
        ("diceControl", {"spawn": "DiceSpawn", "dice": ["d6-0"]})]))
    objs.append(obj("DiceSpawn", parent="Dice", position=[0, 2.2, 3.4]))
    objs.append(obj("diceCamera", position=[cx, 2.4, cz], rotation=[90, 0, 0], components=[
        ("Camera", {"fieldOfView": 42, "near": 0.2, "far": 30, "depth": 2, "clear": "color",
                    "backgroundColor": [0.05, 0.06, 0.09, 1], "rect": [0.63, 0.045, 0.34, 0.19],
                    "cullingMask": NOT_RIG}),
        ("DiceCloseUp", {"target": "d6-0", "height": 2.1, "size": 0.34, "margin": 0.03, "top": 0.045})]))
    # The colour choice: four big chips seen by their own camera over a
    # dimmed picture of the board, placed like the yards on the board.
    objs.append(obj("ChooseColorCam", position=[0, -40, 0]))
    objs.append(obj("ColorCamera", parent="ChooseColorCam", position=[0, 0, -7], components=[
        ("Camera", {"fieldOfView": 40, "near": 0.5, "far": 30, "depth": 1, "clear": "depth",
                    "cullingMask": 1 << RIG_LAYER}),
        ("BoardCameraFit", {"halfExtent": 2.3, "distance": 7})]))
    objs.append(obj("ColorBackdrop", parent="ChooseColorCam", position=[0, 0, 1.5], rotation=[270, 0, 0], components=[
        ("MeshRenderer", {"mesh": "plane", "size": [40, 0, 40], "color": [0.02, 0.03, 0.06, 0.7], "unlit": True,
                          "transparent": True, "castShadows": False, "receiveShadows": False, "layer": RIG_LAYER})]))
    places = {"Red": (-1.1, -1.1), "Blue": (-1.1, 1.1), "Yellow": (1.1, 1.1), "Green": (1.1, -1.1)}
    for c, word in enumerate(COLOURS):
        x, y = places[word]
        s = 1.7
        objs.append(obj(word, parent="ChooseColorCam", position=[x, y, 0], rotation=[270, 0, 0],
                        scale=[s, r(CHIP_SCALE[1] * s), s], components=[
                            ("MeshRenderer", {"layer": RIG_LAYER, "castShadows": False}), ("ChipModel", {"colour": c}),
                            ("Rigidbody", {"shape": "cylinder", "radius": 0.5, "height": CHIP_HEIGHT / CHIP_SCALE[1]})]))
    objs.append(obj("Panel-BoardChooser", components=[
        ("BoardChooser", {"boardControl": "GameLudo", "boardChooser": "BoardChooserPanel"})]))
    objs.append(obj("BoardChooserPanel", parent="Panel-BoardChooser", active=False))
    return objs


def merge(objs, other):
    """Carries every object and component of `other` into `objs`."""
    by_name = {o["name"]: o for o in objs}
    notes = []
    for o in other:
        mine = by_name.get(o["name"])
        if mine is None:
            # Keep parents before children: append after the parent (or at the end).
            o = json.loads(json.dumps(o))
            idx = len(objs)
            if o.get("parent") in by_name:
                idx = max(i for i, x in enumerate(objs) if x["name"] == o["parent"] or x.get("parent") == o["parent"]) + 1
            objs.insert(idx, o)
            by_name[o["name"]] = o
            notes.append("added object " + o["name"])
            continue
        if mine.get("parent") != o.get("parent"):
            notes.append("PARENT DIFFERS for %s: %s vs %s" % (o["name"], mine.get("parent"), o.get("parent")))
        for k, v in o.get("values", {}).items():
            mine.setdefault("values", {}).setdefault(k, v)
        comps = mine.setdefault("components", [])
        for c in o.get("components", []):
            same = [m for m in comps if m["type"] == c["type"]]
            if not same:
                comps.append(json.loads(json.dumps(c)))
                notes.append("added %s to %s" % (c["type"], o["name"]))
            elif c["type"] not in VISUAL_TYPES and c["type"] != "Rigidbody":
                for k, v in c.get("values", {}).items():
                    same[0].setdefault("values", {}).setdefault(k, v)
    return notes


def main():
    objs = scene()
    if os.path.exists(MATCH_SCENE):
        with open(MATCH_SCENE) as f:
            notes = merge(objs, json.load(f)["objects"])
        for n in notes:
            print("merge:", n)
    lines = ",\n".join("    " + json.dumps(o, separators=(", ", ": ")) for o in objs)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write('{\n  "objects": [\n' + lines + "\n  ]\n}\n")
    print("wrote", OUT, "with", len(objs), "objects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
