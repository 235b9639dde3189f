/*
 * Rolls the dice and reads the faces they come to rest on. A request in startRollDice is picked up
 * by update(), which runs either the routine RollAll() or a series of speedRoll() turns; both end
 * by setting diceBusy and returning the phase to idle. From then on update() waits for
 * allResting() and lets readFaces() fill diceNum. Requests, results and the queue of rigged faces
 * are class-wide, while the dice and timers belong to the component.
 */
#include "match/dice_control.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody_component.h"
#include "match/dice_faces.h"
#include "match/match_states.h"

namespace ludo {
namespace {
// Being local to the function, the queue is built on first use and does not depend on the order in
// which other statics are initialised.
std::deque<int>& rigged() {
    static std::deque<int> q;
    return q;
}
}  // namespace

void diceControl::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<diceControl> table = eng::FieldTable<diceControl>()
        .param("spawn", &diceControl::spawnName_, "")
        .param("dice", &diceControl::diceNames_, {});
    // clang-format on
    table.configure(*this, v);
}

void diceControl::start() {
    auto& scene = eng::Scene::current();
    if (!spawnName_.empty()) spawn = scene.findAny(spawnName_);
    spawnPoint = spawn ? spawn->transform().position() : transform().position();
    dice.clear();
    for (const auto& n : diceNames_) {
        eng::GameObject* d = scene.findAny(n);
        if (d) dice.push_back(d);
        else eng::Log::error("diceControl: no die named " + n);
    }
    if (dice.empty()) dice.push_back(gameObject());
    // diceNum has kMaxDice entries and readFaces() indexes it by die, so further dice must be
    // dropped.
    if (static_cast<int>(dice.size()) > kMaxDice) dice.resize(kMaxDice);
    dices = static_cast<int>(dice.size());
}

// The qualifier is needed: a plain getRot here would name this method and recurse without end.
int diceControl::getRot(float angle) { return ludo::getRot(angle); }

void diceControl::update() {
    double now = eng::Time::realtimeSinceStartup;
    if (startRollDice == kDieThrowRequested) {
        // The phase changes before the routine starts, so the next frame does not start a second
        // throw.
        startRollDice = kDieThrowing;
        startRoutine(RollAll());
    }
    if (startRollDice == kDieQuickRollRequested) {
        startRollDice = kDieQuickRolling;
        rollTimerCount = 0;
        rollTimer = now;
        speedRoll();
    }
    if (startRollDice == kDieQuickRolling) {
        if (rollTimerCount >= 10) {
            diceBusy = true;
            startRollDice = kDieIdle;
        } else if (now - rollTimer > 0.05) {
            // One turn at most per frame, so slow frames stretch the roll instead of catching up.
            // The request frame adds none here, as its elapsed time is 0.
            ++rollTimerCount;
            rollTimer = now;
            speedRoll();
        }
    }
    if (diceBusy && allResting()) {
        diceBusy = false;
        readFaces();
        // The first die alone decides. The second reading takes the next rigged face, so with one
        // die the queue 6, 3 shows 6, turns again and ends on 3.
        if (reRollOnDbl6 && diceNum[0] == 6) {
            speedRoll();
            diceBusy = true;
        }
        // The re-roll belongs to this one throw; left set, it would re-roll
        // the next thrower's six too.
        reRollOnDbl6 = false;
    }
}

bool diceControl::allResting() {
    for (auto* d : dice) {
        auto* rb = d->getComponent<eng::Rigidbody>();
        // Compared with exact zero, so a slowly creeping die still counts as moving. A die without
        // a Rigidbody counts as resting.
        if (rb && (rb->velocity() != eng::Vec3{} || rb->angularVelocity() != eng::Vec3{})) return false;
    }
    return true;
}

void diceControl::readFaces() {
    for (size_t i = 0; i < dice.size(); ++i) {
        eng::Transform& t = dice[i]->transform();
        // The die is turned first and then read like any other, so diceNum agrees with the face on
        // view. One queued face and two dice rig the first die and leave the second to chance.
        if (!rigged().empty()) {
            int face = rigged().front();
            rigged().pop_front();
            t.setLocalRotation(turnedToShow(t.localRotation(), face));
        }
        eng::Vec3 e = t.localEulerAngles();
        diceNum[i] = faceFromSnapped(ludo::getRot(e.x), ludo::getRot(e.z), diceNum[i]);
    }
}

eng::Routine diceControl::RollAll() {
    for (auto* d : dice) {
        eng::Vec3 p = d->transform().position();
        p.x = 100;
        d->transform().setPosition(p);
    }
    for (size_t i = 0; i < dice.size(); ++i) {
        Roll(static_cast<int>(i));
        // The wait also follows the last die, which gives it 0.2 s to get moving before diceBusy
        // lets update() test for rest.
        co_await eng::WaitForSeconds{0.2f};
    }
    diceBusy = true;
    startRollDice = kDieIdle;
}

void diceControl::Roll(int i) {
    if (i < 0 || i >= static_cast<int>(dice.size())) return;
    eng::GameObject* d = dice[i];
    float r1 = eng::Random::value(), r2 = eng::Random::value();
    // With random values from 0 to 1, y lies between -2 and -8 and z between -4 and -9; 0.5 for
    // both gives -5 and -6.5.
    rollTarget = {0, -6 * r1 - 2, -5 * r2 - 4};
    eng::Transform& t = d->transform();
    t.setPosition(spawnPoint);
    eng::Quat q = t.localRotation();
    for (int k = 0; k < 3; ++k) {
        // Separate variables fix the order of the random draws, which call arguments would leave
        // open.
        float ax = eng::Random::value() * 360, ay = eng::Random::value() * 360, az = eng::Random::value() * 360;
        q = (q * eng::Quat::euler(ax, ay, az)).normalized();  // about its own axes
    }
    t.setLocalRotation(q);
    if (auto* rb = d->getComponent<eng::Rigidbody>()) rb->addImpulse(rollTarget);
}

void diceControl::speedRoll() {
    for (auto* d : dice) {
        // Whole quarter turns keep a squarely lying die square, so its angles still snap cleanly.
        float turnX = 90.0f * eng::Random::range(0, 3);
        float turnY = 90.0f * eng::Random::range(0, 3);
        float turnZ = 90.0f * eng::Random::range(0, 3);
        eng::Transform& t = d->transform();
        t.setLocalRotation(t.localRotation() * eng::Quat::euler(turnX, turnY, turnZ));
    }
}

bool diceControl::rig(const std::vector<int>& faces) {
    // Checked in full before anything is queued: 3, 7 adds nothing, not even the 3. Accepted faces
    // go behind those still waiting.
    for (int f : faces)
        if (f < 1 || f > 6) return false;
    for (int f : faces) rigged().push_back(f);
    return true;
}

const std::deque<int>& diceControl::riggedFaces() { return rigged(); }

// Built at start-up, before anything writes the fields: each default is the
// initialiser.
// clang-format off
const eng::FieldTable<diceControl> diceControl::fields = eng::FieldTable<diceControl>()
    .state("dices", &dices)
    .state("diceNum", &diceNum)  // the driver shows the first die only (register_match.cpp)
    .state("diceBusy", &diceBusy).show()
    .state("startRollDice", &startRollDice).show()
    .state("reRollOnDbl6", &reRollOnDbl6);
// clang-format on

void diceControl::resetClassState() {
    // The queue is not in the field table and has to be cleared separately.
    fields.reset();
    rigged().clear();
}

}  // namespace ludo
