#pragma once
// The dice roller `diceControl`, on the die object "d6-0".
//
// The match engine asks for a throw through the class-wide `startRollDice`
// (1 throw, 3 quick roll) and waits until `diceBusy` is false and
// `startRollDice` is back to 0; `diceNum`[0] is then the value thrown.
//
// Phases of `startRollDice` (names in match_states.h): 0 idle, 1 throw
// requested, 2 throwing, 3 quick roll requested, 4 quick rolling.
//   throw:      every die is moved out of sight (x = 100), then each in turn
//               is put at the spawn point, turned three times at random and
//               pushed down and towards -z; 0.2 s later the next; after the
//               last `diceBusy` is set and the phase is 0.
//   quick roll: eleven random quarter turns of the die where it lies, one at
//               once and ten more 0.05 s (real time) apart, then `diceBusy`.
//   reading:    while `diceBusy`, once every die's velocity is exactly zero
//               (the physics world has put it to sleep) the faces are read
//               from the local angles (dice_faces.h). With `reRollOnDbl6`
//               and a six, one more quick turn and another reading follow.
//
// Rigged faces (the automation driver's `die N ...`): each reading takes the
// next rigged face, if any, and turns the resting die about its centre so
// that this face is on top before it is read. The throw itself runs as
// always and takes its time.
//
// Scene values: "spawn" (name of the spawn point object), "dice" (names of
// the dice, in order; default: this object).
#include <deque>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_table.h"
#include "engine/core/math.h"
#include "match/match_states.h"

namespace ludo {

class diceControl : public eng::Component {
public:
    static constexpr int kMaxDice = 4;

    eng::GameObject* spawn = nullptr;
    eng::Vec3 spawnPoint;
    static inline int dices = 1;
    std::vector<eng::GameObject*> dice;
    static inline int diceNum[kMaxDice] = {0, 0, 0, 0};
    static inline bool diceBusy = false;
    eng::Vec3 rollTarget;
    static inline int startRollDice = kDieIdle;
    double rollTimer = 0;
    int rollTimerCount = 0;
    static inline bool reRollOnDbl6 = false;

    void configure(const eng::Params& values) override;
    void start() override;
    void update() override;

    eng::Routine RollAll();
    void Roll(int die);
    void speedRoll();
    static int getRot(float angle);

    // Faces the next readings show, in order (1..6). Returns false, changing
    // nothing, when a value is out of range.
    static bool rig(const std::vector<int>& faces);
    static const std::deque<int>& riggedFaces();

    static void resetClassState();
    // The class-wide fields (their fresh-run defaults are the initialisers)
    // and the two the driver shows, diceBusy and startRollDice.
    static const eng::FieldTable<diceControl> fields;

private:
    void readFaces();
    bool allResting();
    std::string spawnName_;
    std::vector<std::string> diceNames_;
};

}  // namespace ludo
