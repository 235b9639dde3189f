#pragma once
// `BrikkeLogic`, on each of the 16 chips "Red1" .. "Green4".
//
// Draws its chip from the match state: every frame the chip stands on the
// square of `brikkePos`[myId] (it jumps there one frame after a change),
// lifted while it is the chosen chip and, unless the chosen chip's path is
// shown (`noswitchBlink`), blinking every 0.5 s between its square and its
// target. While it may move it pulses: on every second fixed step its x/z
// scale swings between about 0.79 and 1.02 (height scale 0.02).
//
// The chip is a child of its colour frame, shifted against the board
// (board.h); the yard spot is the chip's position in the scene. Chips of
// different colours on one track square stand side by side along x
// (kSharedSquareSpacing apart, in colour order), re-placed as soon as one
// arrives or leaves.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ludo {

class BrikkeLogic : public eng::Component {
public:
    eng::Vec3 startPos;
    std::string myName;
    int myId = 99;
    int curPos = 0;
    int tempPos = 0;
    double blinkTime = 0;
    bool switchBlink = false;
    float xpos = 0, zpos = 0;
    bool icanmove = false;
    float icanmoveScale = 1.0f;
    int icanmoveCount = 0;
    bool scaledir = false;  // false: growing, true: shrinking
    int globalPos = 0;

    void awake() override;
    void update() override;
    void fixedUpdate() override;

    // Centres of chips sharing a square: more than a pulsing chip's radius
    // (0.8 wide at most 1.02 times) apart.
    static constexpr float kSharedSquareSpacing = 0.52f;

    void startGame();
    // The x offset of this chip at a position: 0 unless chips of other
    // colours stand on the same track square.
    float sharedShift(int position) const;
    // Places the chip at a position (0 yard .. 45 goal) and sizes it.
    void moveBrikke(int position);

private:
    void setXZScale(float s);
    float shift_ = 0;  // the offset the chip is drawn with
};

}  // namespace ludo
