// The match's side of the automation driver: state fields, `set`, `die`.
#include <nlohmann/json.hpp>

#include "engine/driver/driver.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

// Sends text commands to the driver and parses its JSON replies, then compares them with the
// match's own fields to show that both sides work on the same state.
nlohmann::json reply(const std::string& line) { return nlohmann::json::parse(eng::Driver::get().handle(line)); }

TEST_F(MatchTest, DriverShowsAndSetsTheMatchFields) {
    startAgainstComputer(2, 0, ludo::kHard);
    auto s = reply("state")["state"];
    EXPECT_EQ(s["gameStatus"], 101);
    EXPECT_EQ(s["playMode"], 1);
    EXPECT_EQ(s["AIDifficulty"], 3);
    // Sixteen entries for the chips of all four colours, but canMove has four, one for each chip
    // of the colour in turn.
    EXPECT_EQ(s["brikkePos"].size(), 16u);
    EXPECT_EQ(s["canMove"].size(), 4u);
    EXPECT_EQ(s["GCPlayerStatus"][1], 1);
    EXPECT_EQ(s["popup"]["open"], false);
    for (const char* f : {"takeChip", "playerThrows", "gameOver", "chipsHome", "lastDice", "diceNum", "diceBusy",
                          "startRollDice", "activeBoard", "noswitchBlink", "playerTurnCounter", "selectColorPlayerNum",
                          "doMultiplayerMove", "brikkeSelected", "playersCompleted"})
        EXPECT_TRUE(s.contains(f)) << f;
    // The number after the dot is the array index, so this writes 12 to element 3 alone.
    EXPECT_TRUE(reply("set brikkePos.3 12")["ok"]);
    EXPECT_EQ(LudoGameLogic::brikkePos[3], 12);
    EXPECT_TRUE(reply("set AIDifficulty 2")["ok"]);
    EXPECT_EQ(game->AIDifficulty, 2);
}

TEST_F(MatchTest, DriverRigsTheDie) {
    EXPECT_TRUE(reply("die 4 6")["ok"]);
    EXPECT_EQ(diceControl::riggedFaces().size(), 2u);
    // Covers no face at all, both sides of the range, a word and a fraction.
    for (const char* bad : {"die", "die 0", "die 7", "die x", "die 3.5"}) {
        EXPECT_FALSE(reply(bad)["ok"]) << bad;
    }
    EXPECT_EQ(diceControl::riggedFaces().size(), 2u) << "a refused command changes nothing";
    startAgainstComputer(2, 0, ludo::kHard);
    LudoGameLogic::playerTurn = 0;
    game->rollDicePressed();
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 5.0));
    // Faces are used in the order given, and starting a match does not clear them.
    EXPECT_EQ(game->lastDice, 4);
}

}  // namespace
}  // namespace matchtest
