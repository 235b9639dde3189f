// Registers the match engine's components, their fresh-run reset, the
// driver's state fields and the `die` command.
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/driver/field_binding.h"
#include "engine/driver/state_fields.h"
#include "match/board_control.h"
#include "match/brikke_logic.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_components.h"
#include "match/results_screen.h"
#include "shell/init.h"
#include "shell/init_state.h"

namespace ludo {
namespace {
using eng::StateFields::addBool;
using eng::StateFields::addInt;
using eng::StateFields::addIntArray;
using eng::StateFields::bindInt;
using G = LudoGameLogic;

void registerMatchFields() {
    // The component's fields read 0 (writes ignored) while no match engine is in the scene.
    eng::showFields<G>(G::fields, [] { return G::instance(); });

    addIntArray(
        "diceNum", 1, [](int k) { return diceControl::diceNum[k]; }, [](int k, int v) { diceControl::diceNum[k] = v; });
    eng::showFields(diceControl::fields);
    bindInt("activeBoard", &BoardControl::activeBoard);
}

// `results`: whether the standings are up, the decided match's length, and
// per colour ("red" .. "green") what the standings show.
void registerResultsFields() {
    using eng::StateFields::addFloat;
    using eng::StateFields::addString;
    addBool("results.open", [] { return G::instance() && ResultsScreen::shown(*G::instance()); });
    addFloat("results.seconds", [] { return static_cast<float>(G::record.seconds); });
    addString("results.length", [] { return ResultsScreen::lengthText(G::record.seconds); });
    // Online: whether this device's player and the other asked for a rematch.
    auto rematch = [] {
        return G::online && G::instance() ? G::online->rematch(*G::instance()) : MatchOnline::Rematch{};
    };
    addBool("results.rematch.possible", [rematch] { return rematch().possible; });
    addBool("results.rematch.mine", [rematch] { return rematch().mine; });
    addBool("results.rematch.theirs", [rematch] { return rematch().theirs; });
    static const char* kWords[] = {"red", "blue", "yellow", "green"};
    for (int c = 0; c < kColours; ++c) {
        const std::string at = std::string("results.") + kWords[c] + ".";
        addBool(at + "inMatch", [c] { return G::record.inMatch[c]; });
        addInt(at + "place", [c] { return G::record.place[c]; });
        // As the standings show them once the match is decided, as the name
        // plate shows them before.
        addString(at + "name", [c] {
            if (!G::record.inMatch[c]) return std::string();
            if (G::record.decided) return G::record.name[c];
            return G::instance() ? G::instance()->shownName(c) : std::string();
        });
        addBool(at + "own", [c] {
            if (G::record.decided) return G::record.own[c];
            return G::instance() && G::instance()->ownColour(c);
        });
        addInt(at + "throws", [c] { return G::record.tally[c].throws; });
        addInt(at + "sixes", [c] { return G::record.tally[c].sixes; });
        addInt(at + "captures", [c] { return G::record.tally[c].captures; });
        addInt(at + "chipsLost", [c] { return G::record.tally[c].chipsLost; });
    }
}

// `die N [N ...]`: the next throws come to rest on these faces.
std::string rigDie(const std::string& args) {
    std::istringstream in(args);
    std::vector<int> faces;
    std::string word;
    while (in >> word) {
        // std::stoi throws both for a word such as "x" and for a number too large for an int, and
        // the catch turns either into the usage text.
        try {
            size_t used = 0;
            int f = std::stoi(word, &used);
            // stoi stops at the first character that is not a digit, so "3x" gives 3 with used at
            // 1. Comparing that with the word's length of 2 rejects it.
            if (used != word.size()) return "usage: die N [N ...] (faces 1 to 6)";
            faces.push_back(f);
        } catch (...) {
            return "usage: die N [N ...] (faces 1 to 6)";
        }
    }
    // The range of the faces is left to rig, whose false result also ends in the usage text. It is
    // called only after every word has parsed, so "die 3 x" leaves the dice as they were. An empty
    // string reports success.
    if (faces.empty() || !diceControl::rig(faces)) return "usage: die N [N ...] (faces 1 to 6)";
    return "";
}
}  // namespace

void resetMatchState() {
    LudoGameLogic::resetClassState();
    diceControl::resetClassState();
    // activeBoard is put back here, next to the two class resets, so that a board chosen in one
    // run does not carry over into the next.
    BoardControl::activeBoard = 0;
}

void registerMatchComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::ComponentFactory::add<LudoGameLogic>("LudoGameLogic");
    eng::ComponentFactory::add<BrikkeLogic>("BrikkeLogic");
    eng::ComponentFactory::add<diceControl>("diceControl");
    eng::ComponentFactory::add<BoardControl>("BoardControl");
    eng::ComponentFactory::add<BoardChooser>("BoardChooser");
    eng::Application::get().addResetHook("match", resetMatchState);
    registerMatchFields();
    registerResultsFields();
    // The shell fields the match reads and writes, for tests of the match alone.
    _init::registerState();
    eng::Driver::get().addCommand("die", rigDie);
}

}  // namespace ludo
