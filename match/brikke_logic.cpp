/*
 * Draws a chip from the match state in LudoGameLogic and writes nothing back to it. update()
 * compares the drawn position curPos with brikkePos and calls moveBrikke() when they differ, or
 * blinks the chip while it is selected. fixedUpdate() runs the pulse that update() switches
 * through icanmove. awake() has to come first, since it records the yard spot and the chip index.
 */
#include "match/brikke_logic.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/rules/board.h"

namespace ludo {

void BrikkeLogic::awake() {
    startPos = transform().localPosition();
    myName = gameObject()->name();
    myId = chipIndexFromName(myName);
    startGame();
}

void BrikkeLogic::startGame() {
    curPos = 0;
    tempPos = 0;
    switchBlink = false;
}

void BrikkeLogic::setXZScale(float s) {
    eng::Vec3 sc = transform().localScale();
    transform().setLocalScale({s, sc.y, s});
}

void BrikkeLogic::update() {
    // Guards the use of myId as an index into brikkePos below.
    if (!isChipIndex(myId)) return;
    eng::Transform& t = transform();
    eng::Vec3 p = t.localPosition();
    if (LudoGameLogic::brikkeSelected == myId) {
        // moveBrikke() keeps the current height, so this lift survives the blinking.
        t.setLocalPosition({p.x, startPos.y + 0.01f, p.z});
        tempPos = moveTarget(curPos, diceControl::diceNum[0]);
        double now = eng::Time::realtimeSinceStartup;
        if (!LudoGameLogic::noswitchBlink && now - blinkTime > 0.5) {
            blinkTime = now;
            // switchBlink true means the chip is drawn at tempPos; curPos keeps its real position
            // throughout.
            bool wasAtTarget = switchBlink;
            switchBlink = !switchBlink;
            moveBrikke(wasAtTarget ? curPos : tempPos);
        }
    } else {
        t.setLocalPosition({p.x, startPos.y, p.z});
        // Deselected while drawn at the target: it must go back to curPos here, because the
        // comparison below sees no change if the chip did not move.
        if (switchBlink) {
            switchBlink = false;
            moveBrikke(curPos);
        }
        int pos = LudoGameLogic::brikkePos[myId];
        if (curPos != pos) {
            moveBrikke(pos);
            curPos = pos;
        } else if (sharedShift(curPos) != shift_) {
            moveBrikke(curPos);  // a chip of another colour came onto this square or left it
        }
    }

    bool movable = false;
    for (int c : LudoGameLogic::canMove) movable = movable || c == myId;
    if (movable && !icanmove) {
        setXZScale(0.8f);
        icanmoveScale = 1.0f;
        icanmoveCount = 0;
        scaledir = false;
        icanmove = true;
    } else if (!movable && icanmove) {
        icanmove = false;
        float s = chipScale(curPos);
        t.setLocalScale({s, kChipHeightScale, s});
    }
}

void BrikkeLogic::fixedUpdate() {
    if (++icanmoveCount < 2) return;
    icanmoveCount = 0;
    if (!icanmove) return;
    // The step is chosen before the direction is tested, so a turn shows one step later: 1.00,
    // 1.01, 1.02, then 1.01.
    float step = scaledir ? -0.01f : 0.01f;
    if (icanmoveScale < 0.8f) scaledir = false;
    if (icanmoveScale > 1.0f) scaledir = true;
    icanmoveScale += step;
    transform().setLocalScale({icanmoveScale, kChipHeightScale, icanmoveScale});
}

// Chips of different colours on one track square stand side by side, in
// colour order, each with its centre off the other chips (also while one
// of them pulses), so that every one shows and can be touched.
float BrikkeLogic::sharedShift(int position) const {
    int colour = colourOf(myId);
    int square = globalSquare(colour, position);
    if (square == 0) return 0;
    bool present[kColours] = {};
    // The own colour counts without a look at brikkePos, because position may be a blink target
    // where the chip does not stand yet.
    present[colour] = true;
    for (int j = 0; j < kChips; ++j)
        if (colourOf(j) != colour && globalSquare(colourOf(j), LudoGameLogic::brikkePos[j]) == square)
            present[colourOf(j)] = true;
    int n = 0, mine = 0;
    for (int c = 0; c < kColours; ++c) {
        if (!present[c]) continue;
        if (c == colour) mine = n;
        ++n;
    }
    // Centres the row on the square: two colours get -0.26 and 0.26, three get -0.52, 0 and 0.52.
    return n < 2 ? 0.0f : kSharedSquareSpacing * (static_cast<float>(mine) - static_cast<float>(n - 1) / 2);
}

void BrikkeLogic::moveBrikke(int position) {
    eng::Transform& t = transform();
    eng::Vec3 p = t.localPosition();
    if (position == kYard) {
        xpos = startPos.x;
        zpos = startPos.z;
    } else {
        int colour = colourOf(myId);
        if (onTrack(position)) globalPos = globalSquare(colour, position);
        auto xz = chipLocalXZ(colour, position);
        if (!xz) return;  // beyond the goal: nothing to draw
        shift_ = sharedShift(position);
        xpos = xz->x + shift_;
        zpos = xz->z;
    }
    if (position == kYard) shift_ = 0;
    t.setLocalPosition({xpos, p.y, zpos});
    setXZScale(chipScale(position));
}

}  // namespace ludo
