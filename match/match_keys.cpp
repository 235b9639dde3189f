// The match by keyboard, beside touch (which stays exactly as it is):
//
//   Space, Enter          throw, where the roll button or a touch on the die
//                         would; when a chip is to be chosen, a touch on the
//                         focused chip (the first shows its path, the second
//                         confirms the move); without a focus the first chip
//                         of the order gets it and that touch
//   Tab, Right, Down      the focus to the next chip that may move
//   Shift+Tab, Left, Up   the focus to the previous one
//   1 to 4                a touch on the player's chip of that number (a
//                         chip that may not move gets the touch's refusal)
//
// The colour choice takes the same keys over the colours still to choose; 1
// to 4 are red, blue, yellow and green. Escape stays the back key (the
// shell's and the match screen's own). While the match or the colour choice
// has these keys, the menus' key focus is held (engine/gui/key_focus.h), so
// one press never does two things; a shell screen or popup takes the keys
// back as it takes the touches.
//
// Chip order: along the colour's own path, the chip furthest back first (the
// yard before the start square before the track), chips on the same square
// by number.
#include <algorithm>

#include "engine/core/cursor.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/gui/key_focus.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/rules/rules.h"

namespace ludo {
namespace {
using Settings = MatchSettings;
using eng::Input;
using eng::Key;

bool confirmKey() { return Input::keyDown(Key::Space) || Input::keyDown(Key::Return); }
bool forwardKey() { return Input::keyDown(Key::Tab) || Input::keyDown(Key::Right) || Input::keyDown(Key::Down); }
bool backwardKey() { return Input::keyDown(Key::BackTab) || Input::keyDown(Key::Left) || Input::keyDown(Key::Up); }

// 1..4 for the digit keys, 0 for none.
int digitKey() {
    const Key digits[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4};
    for (int d = 0; d < 4; ++d)
        if (Input::keyDown(digits[d])) return d + 1;
    return 0;
}

// The next (or previous) entry of `order` after `current`; the first (or
// last) when `current` is not in it.
int stepIn(const std::vector<int>& order, int current, bool forward) {
    auto it = std::find(order.begin(), order.end(), current);
    const int n = static_cast<int>(order.size());
    if (it == order.end()) return forward ? order.front() : order.back();
    int at = static_cast<int>(it - order.begin());
    return order[static_cast<size_t>((at + (forward ? 1 : n - 1)) % n)];
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

eng::GameObject* chipObject(int chip) { return eng::Scene::current().find(chipName(chip)); }
}  // namespace

std::vector<int> LudoGameLogic::keyChipOrder() const {
    std::vector<int> order;
    if ((gameStatus != kStateThrowKnown && gameStatus != kStateChipChosen) || computersTurn()) return order;
    for (int chip : canMove)
        if (isChipIndex(chip) && colourOf(chip) == playerTurn) order.push_back(chip);
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return brikkePos[a] != brikkePos[b] ? brikkePos[a] < brikkePos[b] : a < b; });
    return order;
}

std::vector<int> LudoGameLogic::keyColourOrder() const {
    std::vector<int> order;
    if (gameStatus != kStateColourVsComputer && gameStatus != kStateColoursLocal) return order;
    eng::GameObject* objects[kColours] = {chipRed, chipBlue, chipYellow, chipGreen};
    for (int c = 0; c < kColours; ++c)
        if (objects[c] && objects[c]->activeInHierarchy()) order.push_back(c);
    return order;
}

void LudoGameLogic::keyPlay() {
    std::vector<int> chips = keyChipOrder();
    std::vector<int> colours = keyColourOrder();
    if (!contains(chips, focusChip)) focusChip = kNoChip;
    if (!contains(colours, focusColour)) focusColour = -1;

    const bool colourChoice = gameStatus == kStateColourVsComputer || gameStatus == kStateColoursLocal;
    const bool matchKeys = playMode != kModeNone && matchRunning(gameStatus) && !gameOver;
    // An ad card over the game holds the game's keys: the menus' focus then
    // serves the card's own buttons.
    if (!Settings::gameIsPlaying || shellHasTouch() || Input::gameInputHeld() || (!colourChoice && !matchKeys)) return;
    eng::gui::holdKeyFocus();

    if (colourChoice) {
        if (colours.empty()) return;
        eng::GameObject* objects[kColours] = {chipRed, chipBlue, chipYellow, chipGreen};
        if (int d = digitKey(); d && contains(colours, d - 1)) {
            focusColour = d - 1;
            chooseColourObject(objects[focusColour]);
        } else if (forwardKey() || backwardKey()) {
            focusColour = stepIn(colours, focusColour, forwardKey());
        } else if (confirmKey()) {
            if (focusColour < 0) focusColour = colours.front();
            chooseColourObject(objects[focusColour]);
        }
        return;
    }

    if (throwAwaited(gameStatus) && confirmKey()) {
        if (computersTurn() || !localMayThrow()) return;
        playSound(kSoundButton);
        startRollDice();
        return;
    }
    if (gameStatus != kStateThrowKnown && gameStatus != kStateChipChosen) return;
    if (computersTurn()) return;
    if (int d = digitKey()) {
        chooseChip(playerTurn * kChipsPerColour + d - 1);
    } else if (!chips.empty() && (forwardKey() || backwardKey())) {
        focusChip = stepIn(chips, focusChip, forwardKey());
    } else if (!chips.empty() && confirmKey()) {
        if (focusChip == kNoChip) focusChip = chips.front();
        chooseChip(focusChip);
    }
}

void LudoGameLogic::pointerHints() {
    if (!Settings::gameIsPlaying || shellHasTouch()) return;
    std::vector<int> chips = keyChipOrder();
    bool colourChoice = gameStatus == kStateColourVsComputer || gameStatus == kStateColoursLocal;
    bool dieAwaits = throwAwaited(gameStatus) && !gameOver && !computersTurn() && localMayThrow();
    if (chips.empty() && !colourChoice && !dieAwaits) return;
    eng::Camera* cam = camera(colourChoice ? colorCamera : mainCamera);
    if (!cam || !cam->isActiveAndEnabled()) return;
    eng::Ray ray = cam->screenPointToRay(Input::mousePosition());
    auto hit = eng::Physics::raycast(ray.origin, ray.direction);
    if (!hit || !hit->object) return;
    bool pressable = false;
    if (colourChoice) {
        eng::GameObject* objects[kColours] = {chipRed, chipBlue, chipYellow, chipGreen};
        for (int c : keyColourOrder()) pressable = pressable || hit->object == objects[c];
    } else if (dieAwaits) {
        pressable = hit->object == dice;
    } else {
        pressable = contains(chips, chipIndexFromName(hit->object->name()));
    }
    if (pressable) eng::PointerCursor::wantHand();
}

std::optional<eng::Rect> LudoGameLogic::screenRectOf(eng::GameObject* object, eng::GameObject* cameraObject) const {
    eng::Camera* cam = camera(cameraObject);
    auto* mr = object ? object->getComponentInChildren<eng::MeshRenderer>() : nullptr;
    if (!cam || !cam->isActiveAndEnabled() || !mr) return std::nullopt;
    eng::Bounds b = mr->worldBounds();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        eng::Vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z};
        eng::Vec3 s = cam->worldToScreenPoint(p);
        if (s.z <= cam->nearClip) return std::nullopt;
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return eng::Rect{x0, y0, x1 - x0, y1 - y0};
}

eng::GameObject* LudoGameLogic::focusObject() const {
    if (isChipIndex(focusChip)) return chipObject(focusChip);
    eng::GameObject* objects[kColours] = {chipRed, chipBlue, chipYellow, chipGreen};
    return isColour(focusColour) ? objects[focusColour] : nullptr;
}

std::optional<eng::Rect> LudoGameLogic::focusRect() const {
    if (isChipIndex(focusChip)) return screenRectOf(focusObject(), mainCamera);
    if (isColour(focusColour)) return screenRectOf(focusObject(), colorCamera);
    return std::nullopt;
}

}  // namespace ludo
