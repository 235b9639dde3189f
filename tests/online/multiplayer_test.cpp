// Matchmaker peer messaging: the seat tables and the reactions to messages.
#include "online/multiplayer.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "match/ludo_game_logic.h"
#include "shell/init_state.h"

using namespace ludo;
using S = InitState;

namespace {

// Each test gets a headless backend and one fresh Multiplayer component. The seat tables are
// static members that outlive a test, so they are reset both before and after it; otherwise ids or
// aliases from one test would show up in the next.
struct MultiplayerTest : ::testing::Test {
    void SetUp() override {
        eng::Application::get().setBackend(&backend);
        eng::Application::get().resetRun();
        eng::Log::setEchoToStderr(false);
        S::reset();
        Multiplayer::resetClassState();
        LudoGameLogic::gameStatus = 1;
        LudoGameLogic::playMode = 0;
        // Created after the resets, so that whatever the component writes on creation is still
        // there when the test body starts.
        mp = eng::Scene::current().create("GameFunctions")->addComponent<Multiplayer>();
    }
    void TearDown() override {
        eng::Scene::current().clear();
        // The backend is a member of the fixture and dies with it, so the application must let go
        // of the pointer here.
        eng::Application::get().setBackend(nullptr);
        eng::Log::setEchoToStderr(true);
        S::reset();
        Multiplayer::resetClassState();
    }
    eng::HeadlessBackend backend;
    Multiplayer* mp = nullptr;
};

}  // namespace

TEST_F(MultiplayerTest, StartUpNamesTwoPlaceholderSeats) {
    EXPECT_EQ(S::GCPlayerIds[0], "Player0");
    EXPECT_EQ(S::GCPlayerIds[1], "Player1");
    EXPECT_EQ(S::GCPlayerIds[2], "");
    for (const auto& a : S::GCPlayerAlias) EXPECT_EQ(a, "");
}

TEST_F(MultiplayerTest, MessagesFillTheSeatTablesAndTheActions) {
    // Seats 1 and 3 share an id on purpose: an alias message names an id, not a seat, and has to
    // reach both.
    S::GCPlayerIds[1] = "42";
    S::GCPlayerIds[3] = "42";
    mp->getMessage("ALIA42|Ann");
    EXPECT_EQ(S::GCPlayerAlias[1], "Ann");
    EXPECT_EQ(S::GCPlayerAlias[3], "Ann") << "every seat with that id";
    EXPECT_EQ(S::GCPlayerAlias[0], "");

    mp->getMessage("TURN6 1,2");
    EXPECT_EQ(S::GCcurPlayer, 6);

    // The digit is the sender's seat. Seat 1 got its alias from the ALIA message above, which is
    // why the line reads "Ann: hi"; this step depends on that one.
    mp->getMessage("CHAT1hi");
    EXPECT_EQ(S::chatMessage, "Ann: hi");
    EXPECT_EQ(S::showChatMessage, 1);

    mp->getMessage("MOVE160599");
    // The action is kept as the whole message, header and seat digit included, and the next one
    // replaces it.
    EXPECT_EQ(Multiplayer::gameActions, "MOVE160599");
    mp->getMessage("NEXT23");
    EXPECT_EQ(Multiplayer::gameActions, "NEXT23");
}

TEST_F(MultiplayerTest, MalformedMessagesChangeNothing) {
    S::GCcurPlayer = 0;
    // In "MOVE167599" the seat is 1 and the move 67599, whose middle number 75 is out of range.
    // The texts run one after another on the same component, so a trace left by one would also
    // fail those after it.
    for (const char* bad : {"CHAT9hi", "TURN2x", "MOVE9", "NEXT", "ALIA", "", "XXXXyz", "MOVE167599"}) {
        mp->getMessage(bad);
        EXPECT_EQ(S::GCcurPlayer, 0) << bad;
        EXPECT_EQ(S::showChatMessage, 0) << bad;
        EXPECT_EQ(Multiplayer::gameActions, "") << bad;
    }
}

TEST_F(MultiplayerTest, ConnectedPlayersSortByNumberAndSeatTheLocalPlayer) {
    S::GCMyId = "20";
    S::GCMyAlias = "Me";
    // The argument counts the other players: 2 expected makes 3 with the local one.
    mp->matchmakerFoundMatch(2);
    EXPECT_EQ(S::players, 3);
    EXPECT_EQ(LudoGameLogic::gameStatus, 9);
    EXPECT_TRUE(S::chatEnable);
    mp->playerConnected("G:100");
    mp->playerConnected("G:3");
    // The ids sort by value, 3, 20, 100; as plain text "100" would come first. The local id 20
    // lands in the middle, so GCMyOrder is 1.
    EXPECT_EQ(S::GCPlayerIds[0], "3");
    EXPECT_EQ(S::GCPlayerIds[1], "20");
    EXPECT_EQ(S::GCPlayerIds[2], "100");
    EXPECT_EQ(Multiplayer::GCMyOrder, 1);
    EXPECT_EQ(S::GCPlayerAlias[1], "Me");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S::GCPlayerStatus[i], 1);
    EXPECT_EQ(S::GCPlayerStatus[3], 0);

    // More connections than seats are refused, not written past the tables.
    mp->playerConnected("G:7");
    mp->playerConnected("G:8");
    EXPECT_EQ(mp->connPlayers, 4);
}

TEST_F(MultiplayerTest, TheSmallestIdPicksTheFirstTurn) {
    S::GCMyId = "3";
    mp->matchmakerFoundMatch(1);
    mp->playerConnected("G:20");
    EXPECT_EQ(Multiplayer::GCMyOrder, 0);
    // The pick is checked as a range, not as one value.
    EXPECT_GE(S::GCcurPlayer, 4);
    EXPECT_LE(S::GCcurPlayer, 7);
}

TEST_F(MultiplayerTest, DisconnectionsDuringAMatch) {
    S::GCMyId = "3";
    mp->matchmakerFoundMatch(2);
    mp->playerConnected("G:20");
    mp->playerConnected("G:100");
    S::GCPlayerAlias[1] = "Bob";
    S::GCPlayerAlias[2] = "Cid";
    S::gameIsPlaying = true;
    S::showMainMenu = false;

    mp->playerDisconnected("G:20");
    EXPECT_EQ(S::GCPlayerStatus[1], 0);
    EXPECT_EQ(S::popupText, "Player Bob disconnected");
    EXPECT_TRUE(S::gameIsPlaying);

    // With the last opponent gone the match is won, so the same call also brings the menu back and
    // ends play.
    mp->playerDisconnected("G:100");
    EXPECT_EQ(S::popupText, "Player Cid disconnected\n YOU WIN");
    EXPECT_TRUE(S::showMainMenu);
    EXPECT_FALSE(S::gameIsPlaying);
}

TEST_F(MultiplayerTest, EndingTheGameClearsTheSeats) {
    S::GCMyId = "3";
    mp->matchmakerFoundMatch(1);
    mp->playerConnected("G:20");
    mp->endMultiplayerGame();
    EXPECT_EQ(S::players, 0);
    EXPECT_EQ(mp->connPlayers, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(S::GCPlayerStatus[i], 0);
        EXPECT_EQ(S::GCPlayerIds[i], "");
        // The cleared turn order is -1, while the cleared status is 0.
        EXPECT_EQ(S::GCPlayerTurnOrder[i], -1);
    }
}

TEST_F(MultiplayerTest, PausingAMatchmakerMatchTakesTheLocalSeatOut) {
    S::GCMyId = "20";
    mp->matchmakerFoundMatch(1);
    mp->playerConnected("G:3");
    ASSERT_EQ(Multiplayer::GCMyOrder, 1);
    LudoGameLogic::playMode = 4;  // room play keeps its seats when paused
    mp->onApplicationPause(true);
    EXPECT_EQ(S::GCPlayerStatus[1], 1);
    // The same call in mode 3 clears the status of the local seat, index GCMyOrder, and leaves the
    // other player's alone.
    LudoGameLogic::playMode = 3;
    mp->onApplicationPause(true);
    EXPECT_EQ(S::GCPlayerStatus[1], 0);
    EXPECT_EQ(S::GCPlayerStatus[0], 1);
}
