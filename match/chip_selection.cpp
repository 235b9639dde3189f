// Choosing a chip by touch, the path markers and the turn markers.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/locale/localization.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/marker_color.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/rules/rules.h"

namespace ludo {
namespace {
// Finds the marker for one step of a path. The last step has the plain name, so a throw of 3 uses
// MoveStep1, MoveStep2 and MoveStep, and a path of one step uses MoveStep alone.
eng::GameObject* marker(int step, int last) {
    std::string name = step < last ? "MoveStep" + std::to_string(step) : std::string("MoveStep");
    return eng::Scene::current().findAny(name);
}
}  // namespace

void LudoGameLogic::touchChip(eng::Vec2 screenPoint) {
    eng::Camera* cam = camera(mainCamera);
    if (!cam) return;
    eng::Ray ray = cam->screenPointToRay(screenPoint);
    auto hit = eng::Physics::raycast(ray.origin, ray.direction);
    if (!hit || !hit->object) return;
    const std::string& name = hit->object->name();
    // Touching the die puts it on a fixed spot at its present height and selects no chip.
    if (hit->object == dice || name == "d6-0") {
        eng::Vec3 p = hit->object->transform().localPosition();
        hit->object->transform().setLocalPosition({-0.148f, p.y, -0.026f});
        playSound(kSoundButton);
        return;
    }
    if (name == "GameBoard" || name == "Floor") return;
    chooseChip(chipIndexFromName(name));
}

void LudoGameLogic::chooseChip(int chip) {
    // Tested before focusChip changes, so a touch on another player's chip does not move the
    // focus.
    if (!isChipIndex(chip) || colourOf(chip) != playerTurn) return;
    focusChip = chip;  // the keys' focus follows the touches

    int value = diceControl::diceNum[0];
    // Cleared before the check, so a refused touch keeps no takeChip from an earlier one.
    takeChip = kNoChip;
    ChipCheck check = checkTouchedChip(brikkePos, playerTurn, chip, value);
    // A refusal has a message to show; other verdicts that do not allow the move end silently
    // below.
    if (check.verdict == ChipCheck::Verdict::Refused) {
        MatchSettings::showTurnPopup(text(std::string(check.messageKey())), 2);
        return;
    }
    if (!check.allowed()) return;
    takeChip = check.takeChip;

    if (chip == brikkeSelected) {
        // The second touch on the same chip confirms the move.
        playSound(kSoundChipTouched);
        // The names follow from the thrown value, so this finds the markers the first touch
        // placed. A chip leaving the yard used MoveStep, which is the last one here whatever the
        // value.
        for (int step = 1; step <= value; ++step) {
            if (eng::GameObject* m = marker(step, value)) {
                eng::Vec3 p = m->transform().localPosition();
                m->transform().setLocalPosition({p.x, -1.0f, p.z});
            }
        }
        noswitchBlink = false;
        selectMove();
        return;
    }
    // Set before the markers are placed, because placeMarker() takes colour and path from it.
    brikkeSelected = chip;
    gameStatus = kStateChipChosen;
    playSound(kSoundChipTouched);
    int from = brikkePos[chip];
    if (from == kYard) {
        movestep = marker(1, 1);
        moveStep(kStartSquare);
    } else {
        for (int step = 1; step <= value; ++step) {
            movestep = marker(step, value);
            moveStep(from + step);
        }
    }
    // Stops BrikkeLogic::update() from blinking the chip while its path is shown; the confirming
    // touch clears it.
    noswitchBlink = true;
}

void LudoGameLogic::moveStep(int position) { placeMarker(movestep, position); }

void LudoGameLogic::placeMarker(eng::GameObject* m, int position) {
    if (!m || !isChipIndex(brikkeSelected)) return;
    int colour = colourOf(brikkeSelected);
    if (auto* r = m->getComponent<eng::MeshRenderer>()) r->material().color = markerColor(colour);
    // A position without a place on the board leaves the marker where it was, though already
    // recoloured.
    auto xz = boardXZ(colour, position);
    if (!xz) return;
    m->transform().setLocalPosition({xz->x, 0.02f, xz->z});
}

void LudoGameLogic::setFlash(int colour, bool on) {
    eng::GameObject* o = eng::Scene::current().findAny("FlashCircle" + std::to_string(colour));
    if (auto* e = o ? o->getComponent<eng::ParticleEmitter>() : nullptr) e->emit = on;
}

void LudoGameLogic::setFlashCircle() {
    // Clearing every colour first means the previous turn need not be known; a playerTurn that is
    // no colour leaves them all off.
    for (int c = 0; c < kColours; ++c) setFlash(c, false);
    if (isColour(playerTurn)) setFlash(playerTurn, true);
}

}  // namespace ludo
