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


# The game's web service (news, ratings); `ludo --services URL` replaces it.
SERVICES = "https://services.ludo.example"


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


def consent_label(name, parent, key, x, y, w, h, size=17, bold=False, align="UpperLeft", color=INK):
    place, pos = ui_at(x, y, w, h)
    place.update({"text": key, "fontSize": size, "bold": bold, "alignment": align, "color": color, "wrap": True})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UILabel", place)])


def consent_button(name, parent, key, method, x, y, w, h, look=BUTTON, interactable=True):
    place, pos = ui_at(x, y, w, h)
    place.update(look)
    place.update({"text": key, "interactable": interactable, "target": "Panel-GDPR", "method": method})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UIButton", place)])


def ui_toggle(name, parent, key, method, x, y, w, h, size=17):
    place, pos = ui_at(x, y, w, h)
    place.update({"text": key, "fontSize": size, "textColor": INK, "target": "Panel-GDPR", "method": method})
    return obj(name, parent=parent, position=pos, values={"textKey": key}, components=[("UIToggle", place)])


def consent_panel(name, card_height=CARD[1]):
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
    card, o = consent_panel("GDPR-PanelNew", 540)
    objs += o + [
        consent_label("GDPR-GameName", card, "", 0, 18, 520, 50, size=36, bold=True, align="MiddleCenter"),
        consent_label("GDPR-Title", card, "GDPR_TITLE", 0, 74, 520, 34, size=22, bold=True, align="MiddleCenter"),
        consent_label("GDPR-Body", card, "GDPR_BODY", 0, 116, 520, 130),
        consent_button("GDPR-LearnMoreButton", card, "GDPR_LEARN_MORE", "buttonLeanMore", -134, 256, 252, 46),
        consent_button("GDPR-SettingsButton", card, "GDPR_PRIVACY_SETTINGS", "buttonPrivacySettings", 134, 256, 252, 46),
        consent_button("GDPR-TermsButton", card, "GDPR_TERMS", "tosClicked", -134, 314, 252, 38, look=LINK),
        consent_button("GDPR-PrivacyButton", card, "GDPR_PRIVACY_POLICY", "privacyClicked", 134, 314, 252, 38, look=LINK),
        ui_toggle("GDPR-AcceptToggle", card, "GDPR_ACCEPT", "toggleAcceptGDPR", 0, 368, 520, 64),
        consent_button("GDPR-StartButton", card, "GDPR_START", "buttonStartGame", 0, 454, 300, 60, interactable=False),
    ]
    card, o = consent_panel("GDPR-LearnMore")
    objs += o + [
        consent_label("GDPR-LearnHeader", card, "GDPR_LEARN_HEADER", 0, 18, 520, 70, size=24, bold=True, align="MiddleCenter"),
        consent_label("GDPR-LearnBody", card, "GDPR_LEARN_BODY", 0, 100, 520, 390),
        consent_button("GDPR-LearnBack", card, "GDPR_BACK", "buttonBack", 0, 520, 220, 54),
    ]
    card, o = consent_panel("GDPR-Settings")
    objs += o + [
        consent_label("GDPR-SettingsTitle", card, "GDPR_PRIVACY_SETTINGS", 0, 18, 520, 40, size=24, bold=True,
                 align="MiddleCenter"),
        consent_label("GDPR-SettingsIntro", card, "GDPR_SETTINGS_INTRO", 0, 66, 520, 80),
        ui_toggle("GDPR-AdToggle", card, "GDPR_ADVERTISING", "toggleAdvertisement", 0, 150, 520, 48, size=19),
        consent_label("GDPR-AdInfo", card, "GDPR_ADVERTISING_INFO", 0, 200, 520, 80, size=15),
        ui_toggle("GDPR-AnalyticsToggle", card, "GDPR_ANALYTICS", "toggleSupportAndAnalytics", 0, 286, 520, 48, size=19),
        consent_label("GDPR-AnalyticsInfo", card, "GDPR_ANALYTICS_INFO", 0, 336, 520, 80, size=15),
        consent_button("GDPR-SaveButton", card, "GDPR_SAVE", "acceptClicked", 0, 446, 300, 54),
        consent_button("GDPR-SettingsBack", card, "GDPR_BACK", "buttonBack", 0, 520, 220, 54),
    ]
    card, o = consent_panel("GDPR-StartPanel", 200)
    objs += o + [consent_label("GDPR-Welcome", card, "GDPR_WELCOME", 0, 20, 520, 160, size=24, bold=True, align="MiddleCenter")]
    return objs


def scene():
    cx, cz = CENTRE
    objs = [
        obj("_init", components=[("_init", {"AppName": "Ludo", "AndroidID": "org.ludo.board", "OnOffSwitch2Enable": True,
                                            "ludoBoards": ["GUI/Board0", "GUI/Board1", "GUI/Board2"],
                                            "showNewsBox": True,
                                            "newsURL": SERVICES + "/vip/news.php"})]),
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
        # Store links and sharing; GameFunctions starts up before Social.
        obj("GameFunctions", components=[
            ("GameFunctions", {"bundleIdentifier": "org.ludo.board", "gameName": "Ludo", "iTunesID": "",
                               "androidAppPage": "https://play.google.com/store/apps/details?id=",
                               "otherGamesPage": "https://play.google.com/store/apps/developer?id=Ludo+Games",
                               "iosAppPage": "https://apps.apple.com/app/id"}),
            ("Social", {"shareMode": "Text", "sharePic": "GUI/logo"}),
            ("Multiplayer", None)]),
        # Online play: the room on the relay server and the command channel.
        obj("RoomClient", components=[("RoomClient", None), ("RPC_TurnBased_Controller", None)]),
        # The star rating screen, shown by the shell (debug button, rating prompt).
        obj("StarRating", active=False, components=[("StarRating", {
            "starOn": "GUI/StarOn", "starOff": "GUI/StarOff", "rateBG": "GUI/RateBG", "texSize": 96, "space": 10,
            "registerRatingUrl": SERVICES + "/vip/registerRating.php"})]),
        # The frame rate in the top left corner in debug mode; kept across scene loads.
        obj("FPSCounter-Scene", active=False, components=[
            ("UILabel", {"text": "", "fontSize": 14, "color": [1, 1, 0.6, 1], "alignment": "UpperLeft",
                         "size": [120, 24], "anchor": [0, 1], "pivot": [0, 1]}),
            ("FPS_GuiText", {"updatePeriod": 1}),
            ("KeepMe", {"renameTo": "FPSCounter"})]),
        obj("GuiController", components=[("GuiController", None)]),
        # The board camera looks straight down at the board's centre; the shell
        # sets its height from the screen's shape, BoardCameraFit the view angle
        # (keeping the board clear of the logo and the bottom bar, and backing
        # away rather than widening the view past 70 degrees).
        obj("MainCamera", position=[cx, 15.29, cz], rotation=[90, 0, 0], values={"tag": "MainCamera"},
            components=[("Camera", {"fieldOfView": 62, "near": 0.5, "far": 80, "main": True, "depth": 0,
                                    "backgroundColor": [0.09, 0.11, 0.15, 1], "cullingMask": NOT_RIG}),
                        ("BoardCameraFit", {"halfExtent": BOARD_HALF + 0.3, "maxFov": 70, "keepClearOf": "board"}),
                        ("zoom", {"swipefactor": 3, "zoomfactor": 25, "minpos": 20, "maxpos": 29, "isMax": True})]),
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
        ("BoardCameraFit", {"halfExtent": 2.3, "distance": 7, "keepClearOf": "colourChoice"})]))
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
    objs += dialog_kit()
    return objs


# ------------------------------------------------------------------ the dialog kit
# Retained-mode UI in reference pixels (620 across the screen). Drawn in
# scene order: the touch shield, the controller with the debug gallery,
# the backdrop, the dialogs, the quick message on top. Colours and pictures are the shell's.
IMG = "GUI/GUI_Images_100p/"
INK = [0.2, 0.2, 0.2, 1]
PANEL = ("UIPanel", {"image": IMG + "popup", "border": [32, 32, 32, 32]})


def ui_label(name, parent, size, text="", font=18, pos=(0, 0), anchor=None, pivot=None, bold=False, color=INK,
             align=None, key=None, stretch=False):
    v = {"size": list(size), "text": text, "fontSize": font, "color": color}
    if anchor:
        v["anchor"] = list(anchor)
    if pivot:
        v["pivot"] = list(pivot)
    if bold:
        v["bold"] = True
    if align:
        v["alignment"] = align
    if stretch:
        v["stretch"] = True
    comps = [("UILabel", v)]
    if key:
        comps.append(("LocalizedLabel", {"key": key}))
    return obj(name, parent=parent, position=[pos[0], pos[1], 0], components=comps)


def ui_button(name, parent, size, target, method, pos=(0, 0), anchor=None, pivot=None, image="button", border=16,
              active=True):
    v = {"size": list(size), "image": IMG + image if "/" not in image else image, "border": [border] * 4,
         "onClick": {"target": target, "method": method}}
    if anchor:
        v["anchor"] = list(anchor)
    if pivot:
        v["pivot"] = list(pivot)
    return obj(name, parent=parent, position=[pos[0], pos[1], 0], active=active, components=[("UIButton", v)])


def caption(name, parent, text="", key=None, font=18):
    return ui_label(name, parent, [0, 0], text=text, font=font, bold=True, color=[1, 1, 1, 1], key=key, stretch=True)


def header(parent, text="", key=None):
    return ui_label("Header", parent, [380, 34], text=text, font=22, pos=(0, -20), anchor=(0.5, 1), pivot=(0.5, 1),
                    bold=True, key=key)


def close_button(parent, target, method, name="Button-Close"):
    return ui_button(name, parent, [34, 34], target, method, pos=(-12, -12), anchor=(1, 1), pivot=(1, 1),
                     image="xbutton", border=0)


def bottom_button(name, parent, target, method, x, label_name, text="", key=None, width=170):
    return [ui_button(name, parent, [width, 46], target, method, pos=(x, 20), anchor=(0.5, 0), pivot=(0.5, 0)),
            caption(label_name, name, text=text, key=key)]


def panel(name, parent, size, components=None):
    comps = [("UIPanel", dict(PANEL[1], size=list(size)))]
    return obj(name, parent=parent, active=False, components=comps)


def dialog_kit():
    ctl = "RequesterController"
    objs = [
        # Under every open dialog: no touch goes past it (board cameras too).
        obj("DialogTouchShield", active=False, components=[
            ("UIPanel", {"stretch": True, "size": [0, 0], "color": [0.02, 0.03, 0.06, 0.3]})]),
        # Debug mode's gallery: one button per kind (under the controller, so
        # that it shrinks with the dialogs on a wide screen).
        obj("RequesterController", components=[
            ("AudioSource", None),
            ("RequesterController", {"buttonSnd": "Sound/dialog_button", "exitButtonSnd": "Sound/dialog_exit",
                                     "quickMessageSnd": "Sound/quick_message", "closeButtonTextAdjust": [0, 0],
                                     "touchShield": "DialogTouchShield", "fitHeight": 350,
                                     "boardShields": ["BoardTouchShield", "ColorTouchShield"]})]),
        obj("DialogGallery", parent=ctl, components=[("DialogGallery", None)]),
        obj("GalleryPanel", parent="DialogGallery", active=False,
            components=[("UIPanel", dict(PANEL[1], size=[440, 330]))]),
        ui_label("Title", "GalleryPanel", [380, 34], text="Dialogs", font=22, pos=(0, -18), anchor=(0.5, 1),
                 pivot=(0.5, 1), bold=True),
        close_button("GalleryPanel", "DialogGallery", "close", name="Gallery-Close"),
    ]
    kinds = [("Information", "showInfo"), ("Yes / No", "showYN"), ("Menu", "showMenu"), ("Text input", "showInput"),
             ("Countdown", "showTimer"), ("Quick message", "showQuickMessage"), ("Quit game", "showQuitGame")]
    for k, (text, method) in enumerate(kinds):
        name = "Gallery-" + method
        x, y = (-100 if k % 2 == 0 else 100), -62 - 50 * (k // 2)
        objs.append(ui_button(name, "GalleryPanel", [190, 42], "DialogGallery", method, pos=(x, y), anchor=(0.5, 1),
                              pivot=(0.5, 1)))
        objs.append(caption(name + "-Text", name, text=text, font=17))
    objs.append(ui_label("Answer", "GalleryPanel", [400, 30], text="", font=16, pos=(0, 16), anchor=(0.5, 0),
                         pivot=(0.5, 0)))

    # The text input's backdrop: a sibling, so that it does not scale with the dialog.
    # Oversized: it still covers the screen when the kit is scaled down to fit.
    objs.append(obj("BlackBG", parent=ctl, active=False, components=[
        ("UIPanel", {"stretch": True, "size": [4000, 4000], "color": [0, 0, 0, 0.6]})]))

    # Information with OK.
    k = "RequesterInfoOK"
    objs += [obj(k, parent=ctl, components=[("RequesterInfoOK", {"Info": "Info", "Header": "Header"})]),
             panel("Panel-InfoOK", k, [440, 250]), header("Panel-InfoOK"),
             ui_label("Info", "Panel-InfoOK", [390, 110], font=18, pos=(0, 8)),
             close_button("Panel-InfoOK", k, "buttonExitPressed")]
    objs += bottom_button("InfoOK-OK", "Panel-InfoOK", k, "buttonOKPressed", 0, "OKText", key="DIALOG_OK")

    # Yes / no.
    k = "RequesterYN"
    objs += [obj(k, parent=ctl, components=[("RequesterYN", {"Info": "Info", "Header": "Header",
                                                             "YesButton": "YesText", "NoButton": "NoText"})]),
             panel("Panel-YN", k, [440, 250]), header("Panel-YN"),
             ui_label("Info", "Panel-YN", [390, 110], font=18, pos=(0, 8))]
    objs += bottom_button("YN-Yes", "Panel-YN", k, "buttonYesPressed", -95, "YesText")
    objs += bottom_button("YN-No", "Panel-YN", k, "buttonNoPressed", 95, "NoText")

    # Menu: the panel's own height is the title and margins; each item adds a row.
    k = "RequesterMenu"
    item_h, space = 40, 8
    objs += [obj(k, parent=ctl, components=[("RequesterMenu", {
        "menuItem": ["MenuItem%d" % i for i in range(5)], "menuItemText": ["MenuItemText%d" % i for i in range(5)],
        "Header": "Header", "SpaceBetweenMenuItems": space})]),
        panel("Panel-Menu", k, [360, 96]), header("Panel-Menu"), close_button("Panel-Menu", k, "closeButtonPressed")]
    for i in range(5):
        objs.append(ui_button("MenuItem%d" % i, "Panel-Menu", [280, item_h], k, "menuSelected%d" % i,
                              pos=(0, -64 - i * (item_h + space)), anchor=(0.5, 1), pivot=(0.5, 1), active=False))
        objs.append(caption("MenuItemText%d" % i, "MenuItem%d" % i))

    # Text input.
    k = "RequesterInputText"
    objs += [obj(k, parent=ctl, components=[("RequesterInputText", {
        "headerText": "Header", "infoText": "Info", "inputField": "InputField", "userInput": "Text",
        "submitButtonText": "SubmitText", "charsLeft": "CharsLeft", "blackBG": "BlackBG", "maxChars": 100})]),
        panel("Panel-InputText", k, [460, 290]), header("Panel-InputText"),
        ui_label("Info", "Panel-InputText", [400, 50], font=17, pos=(0, -58), anchor=(0.5, 1), pivot=(0.5, 1)),
        obj("InputField", parent="Panel-InputText", position=[0, 4, 0], components=[("UIInputField", {
            "size": [390, 46], "textObject": "Text", "fontSize": 19, "color": [0.92, 0.94, 0.97, 1],
            "textColor": INK, "onValueChanged": {"target": k, "method": "inputFieldUpdated"}})]),
        ui_label("Text", "InputField", [-20, 0], font=19, align="MiddleLeft", stretch=True),
        ui_label("CharsLeft", "Panel-InputText", [80, 22], font=14, pos=(-35, -40), anchor=(1, 0.5),
                 pivot=(1, 1), align="MiddleRight", color=[0.35, 0.38, 0.42, 1]),
        close_button("Panel-InputText", k, "buttonExitPressed")]
    objs += bottom_button("InputText-Submit", "Panel-InputText", k, "buttonSubmitPressed", 0, "SubmitText")

    # Countdown: its close button stops it early (answer false).
    k = "RequesterTimer"
    objs += [obj(k, parent=ctl, components=[("RequesterTimer", {"headerText": "Header", "infoText": "Info",
                                                                "timeLabel": "Time"})]),
             panel("Panel-Timer", k, [420, 240]), header("Panel-Timer"),
             ui_label("Info", "Panel-Timer", [380, 60], font=17, pos=(0, -58), anchor=(0.5, 1), pivot=(0.5, 1)),
             ui_label("Time", "Panel-Timer", [200, 60], font=40, pos=(0, -40), bold=True, color=[0.13, 0.44, 0.84, 1]),
             close_button("Panel-Timer", k, "endTimer")]

    # Quit game: Yes quits, No closes; three of four other games below.
    k = "RequesterQuitGame"
    games = ["org.ludo.dicepoker", "org.ludo.solitaire", "org.ludo.chess", "org.ludo.slidepuzzle"]
    objs += [obj(k, parent=ctl, components=[("RequesterQuitGame", {
        "enableEscapeKeyChk": False, "requesterGO": "Panel-QuitGame",
        "gameGO": ["Game%d" % i for i in range(4)], "GameBundleId": games,
        "storeAppPageURL": "https://play.google.com/store/apps/details?id="})]),
        panel("Panel-QuitGame", k, [600, 310]), header("Panel-QuitGame", key="DIALOG_QUIT_TITLE"),
        ui_label("Info", "Panel-QuitGame", [560, 30], font=17, pos=(0, -58), anchor=(0.5, 1), pivot=(0.5, 1),
                 key="DIALOG_QUIT_GAMES")]
    for i in range(4):
        objs.append(ui_button("Game%d" % i, "Panel-QuitGame", [162, 90], k, "game_%d" % i, pos=(0, 12),
                              image="GUI/OtherGames/Game%d" % i, border=0, active=False))
    objs += bottom_button("QuitGame-Yes", "Panel-QuitGame", k, "buttonYesPressed", -100, "YesText", key="DIALOG_YES")
    objs += bottom_button("QuitGame-No", "Panel-QuitGame", k, "buttonNoPressed", 100, "NoText", key="DIALOG_NO")

    # The quick message: a dark banner in the upper part of the screen.
    k = "QuickMessage"
    objs += [obj(k, parent=ctl, components=[("QuickMessage", {"Info": "Info"})]),
             obj("Banner", parent=k, active=False, components=[("UIPanel", {
                 "image": IMG + "box", "border": [10, 10, 10, 10], "size": [540, 64], "anchor": [0.5, 0.72],
                 "raycastTarget": False})]),
             ui_label("Info", "Banner", [-24, 0], font=19, bold=True, color=[1, 1, 1, 1], stretch=True)]
    return objs


def board_shields(objs):
    """Colliders just in front of the board's and the colour choice's cameras,
    switched on by the dialog kit while a dialog is open: a touch's ray then
    ends on them and never reaches a chip, the die or a colour."""
    for cam, name in (("MainCamera", "BoardTouchShield"), ("ColorCamera", "ColorTouchShield")):
        idx = max(i for i, o in enumerate(objs) if o["name"] == cam or o.get("parent") == cam) + 1
        objs.insert(idx, obj(name, parent=cam, position=[0, 0, 0.9], active=False, components=[
            ("Rigidbody", {"shape": "box", "size": [40, 40, 0.05], "kinematic": True})]))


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
    board_shields(objs)
    parents = {o["parent"] for o in objs if "parent" in o}
    names = [o["name"] for o in objs]
    twice = sorted(n for n in parents if names.count(n) > 1)
    if twice:
        sys.exit("parent names must be unique: " + ", ".join(twice))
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
