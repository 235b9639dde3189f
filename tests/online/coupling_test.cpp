// The match's side of room play: what the match engine does with the
// channel's inbox and what it writes into the outbox.
#include "online/online_coupling.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/locale/localization.h"
#include "engine/net/fake_relay.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_screen.h"
#include "online/online_state.h"
#include "online/payloads.h"
#include "online/room_client.h"
#include "online/rpc_turn_based_controller.h"
#include "shell/init_state.h"

using namespace ludo;
using G = LudoGameLogic;
using S = InitState;

namespace {

int errors(const std::string& part) {
    int n = 0;
    for (const auto& e : eng::Log::peek())
        n += e.level == eng::LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
}

// Looks up the expected wording the way the game does, so the tests do not depend on the language
// in use.
std::string ludoText(const std::string& key) { return eng::Localization::text(key, "LUDO"); }

eng::RelayPlayer player(int id, const std::string& name) {
    eng::RelayPlayer p;
    p.id = id;
    p.name = name;
    return p;
}

// A fresh run on the headless backend with online play coupled to the match.
void startCoupledRun(eng::HeadlessBackend& backend) {
    eng::Application::get().setBackend(&backend);
    eng::Application::get().resetRun();
    eng::Log::setEchoToStderr(false);
    eng::Log::clear();
    G::resetClassState();
    S::reset();
    OnlineState::game().reset();
    OnlineCoupling::install();
}

// A two-player room match in state 101 on this device (relay id 5, green;
// the master is 2, blue), with the match engine in the scene and no channel:
// the test plays the channel's part.
struct CouplingTest : ::testing::Test {
    void SetUp() override {
        startCoupledRun(backend);
        g = eng::Scene::current().create("GameLudo")->addComponent<G>();
        eng::Application::get().runFrames(1);

        RoomPicture& r = room();
        r.gamePlayers = {player(2, "Ann"), player(5, "Bob")};
        r.players = 2;
        r.myID = 5;
        r.isMaster = false;
        r.gameStarted = true;
        S::gameIsPlaying = true;
        S::showMainMenu = false;
        S::selectPlayers = false;
        S::players = 2;
        S::GCPlayerIds[1] = "2";
        S::GCPlayerIds[3] = "5";
        S::GCPlayerAlias[1] = "Ann";
        S::GCPlayerAlias[3] = "Bob";
        int status[4] = {0, 1, 0, 1};
        for (int c = 0; c < 4; ++c) S::GCPlayerStatus[c] = status[c];
        G::playMode = 4;
        G::gameStatus = 101;
        G::playerTurn = kBlue;
    }
    void TearDown() override {
        eng::Scene::current().clear();
        G::online = nullptr;
        G::resetClassState();
        S::reset();
        OnlineState::game().reset();
        eng::Application::get().setBackend(nullptr);
        eng::Log::setEchoToStderr(true);
    }
    static RoomPicture& room() { return OnlineState::game().room; }
    static ChannelState& ch() { return OnlineState::game().channel; }
    void frame() { eng::Application::get().runFrames(1); }

    eng::HeadlessBackend backend;
    G* g = nullptr;
};

}  // namespace

TEST_F(CouplingTest, ReceivedMovesAreAppliedInTheWaitingState) {
    // A six bringing blue's chip 5 out of the yard.
    ch().deliver("MOVE", "60599");
    frame();
    EXPECT_EQ(G::brikkePos[5], 1);
    EXPECT_EQ(G::gameStatus, 101);
    EXPECT_EQ(G::playerTurn, kBlue) << "a six: the mover throws again";
    EXPECT_TRUE(ch().gameCommandIn.empty()) << "the inbox is emptied";

    // A three moving chip 6 onto red's chip 3 (blue 7 + 3 = 10 -> global 20).
    G::brikkePos[6] = 7;
    G::brikkePos[3] = 20;
    // The last two digits name the captured chip, 03. The sender announces the capture and the
    // receiver checks it against its own board.
    ch().deliver("MOVE", "30603");
    frame();
    EXPECT_EQ(G::brikkePos[6], 10);
    EXPECT_EQ(G::brikkePos[3], 0) << "captured";
}

TEST_F(CouplingTest, CommandsWaitForTheWaitingState) {
    // State 99 with busy dice stands for a throw still under way. The command has to stay in the
    // inbox, since applying it now would change the board in the middle of a turn.
    G::gameStatus = 99;
    diceControl::diceBusy = true;
    ch().deliver("MOVE", "60599");
    frame();
    EXPECT_EQ(G::brikkePos[5], 0);
    EXPECT_EQ(ch().gameCommandIn, "MOVE");
    diceControl::diceBusy = false;
    // Nothing is delivered again: the entry kept in the inbox is picked up as soon as the state
    // allows it.
    G::gameStatus = 101;
    frame();
    EXPECT_EQ(G::brikkePos[5], 1);
}

TEST_F(CouplingTest, MovesTheRulesRefuseAreNotApplied) {
    G::brikkePos[4] = 1;  // blue's start square is taken by its own chip
    // One step short of home at 45, so the "20799" below would reach 46.
    G::brikkePos[7] = 44;
    struct Case {
        const char* move;
        const char* why;
    } cases[] = {
        {"60599", "own chip on the start square"},
        {"50599", "a yard chip needs a six"},
        {"60399", "red is not in turn"},
        {"20799", "past the goal"},
        {"10403", "announces a capture the rules do not find"},
    };
    // The cases share one board. Since a refused move changes nothing, each case finds the
    // positions set above.
    for (const Case& c : cases) {
        eng::Log::clear();
        // Compares all sixteen chips, not just the one named, so that a half-applied move or a
        // stray capture is noticed too.
        int before[16];
        std::copy(std::begin(G::brikkePos), std::end(G::brikkePos), before);
        ch().deliver("MOVE", c.move);
        frame();
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(G::brikkePos))) << c.why;
        EXPECT_EQ(G::gameStatus, 101) << c.why;
        EXPECT_EQ(errors("Refused a move"), 1) << c.why;
    }
}

TEST_F(CouplingTest, PlayerTurnAppliesAnotherPlayersMoveAndHandsTheTurnOver) {
    // Names relay id 5 (green) as next and carries blue's six with chip 5. A six alone would let
    // blue throw again, as a plain MOVE does, but the id in the message decides who is next.
    ch().deliver("PLAYERTURN", "5:60599");
    frame();
    EXPECT_EQ(G::brikkePos[5], 1) << "the master's move";
    EXPECT_EQ(G::playerTurn, kGreen);
    EXPECT_EQ(diceControl::diceNum[0], 0) << "the applied move passes the turn without a throw";
    EXPECT_FALSE(g->doMultiplayerMove);
    EXPECT_TRUE(ch().gameCommandOut.empty()) << "this device does not send a TURNOVER for it";
}

TEST_F(CouplingTest, PlayerTurnCarryingTheLocalPlayersOwnMoveOnlyPassesTheTurn) {
    G::playerTurn = kGreen;
    G::brikkePos[12] = 1;  // already moved here
    // Green's chip 12 left the yard with this six and stands on 1. Applying the message again
    // would take it on to 7.
    ch().deliver("PLAYERTURN", "2:61299");
    frame();
    EXPECT_EQ(G::brikkePos[12], 1) << "not applied twice";
    EXPECT_EQ(G::playerTurn, kBlue);

    // On the master, a client's move always is applied.
    room().isMaster = true;
    // With id 2 this device no longer owns chip 12, so the attached move is another player's and
    // has not been played here yet: 1 + 6 = 7.
    room().myID = 2;
    G::playerTurn = kGreen;
    ch().deliver("PLAYERTURN", "2:61299");
    frame();
    EXPECT_EQ(G::brikkePos[12], 7);
    EXPECT_EQ(G::playerTurn, kBlue);
}

TEST_F(CouplingTest, TurnOrderSeatsTheRoomOnBlueAndGreen) {
    // Empties the seats filled by SetUp, so the ids found below can only have come from the
    // message.
    for (auto& id : S::GCPlayerIds) id.clear();
    // Player 2 begins and the order is 2, 5. Two players sit on opposite seats, the first on 1 and
    // the second on 3, and their names are looked up in the room's player list by id.
    ch().deliver("TURNORDER", "2:2,5");
    frame();
    EXPECT_EQ(S::GCPlayerIds[1], "2");
    EXPECT_EQ(S::GCPlayerIds[3], "5");
    EXPECT_EQ(S::GCPlayerAlias[1], "Ann");
    EXPECT_EQ(S::GCPlayerAlias[3], "Bob");
    EXPECT_EQ(G::playerTurn, kBlue);
}

TEST_F(CouplingTest, TurnOverKeepsAMoveWaitingInTheOutbox) {
    ch().myTurn = true;
    G::playerTurn = kGreen;
    G::brikkePos[12] = 10;
    diceControl::diceNum[0] = 3;
    G::brikkeSelected = 12;
    // Selecting a chip only writes the move to the outbox. The chip itself still stands on 10
    // until the next frame moves it to 13.
    g->selectMove();
    EXPECT_EQ(ch().gameCommandOut, "MOVE");
    EXPECT_EQ(ch().gameMessageOut, "31299");
    frame();  // the move is applied and the turn passes
    EXPECT_EQ(G::brikkePos[12], 13);
    // No channel runs here to empty the outbox, so TURNOVER finds the MOVE still waiting. It
    // replaces the command but keeps the text; clearing it would lose the move for the other
    // device.
    EXPECT_EQ(ch().gameCommandOut, "TURNOVER");
    EXPECT_EQ(ch().gameMessageOut, "31299");

    // Without a move waiting, the TURNOVER is bare.
    ch().gameCommandOut = "CHAT";
    ch().gameMessageOut = "left over";
    g->multiplayerTurnOver();
    EXPECT_EQ(ch().gameCommandOut, "TURNOVER");
    EXPECT_EQ(ch().gameMessageOut, "");
}

TEST_F(CouplingTest, OnlyTheTurnHolderMayThrow) {
    // The channel's myTurn decides, not the colour in G::playerTurn, which is blue throughout this
    // test although the device plays green.
    ch().myTurn = false;
    g->rollDicePressed();
    EXPECT_EQ(G::gameStatus, 101);
    ch().myTurn = true;
    g->rollDicePressed();
    EXPECT_EQ(G::gameStatus, 99);
}

// The board check on a device that is not the master: a tag of the master
// that differs from the local board at the same checkpoint makes it ask for
// the master's state, hold back its throw, and take the state when it comes.
TEST_F(CouplingTest, ABoardThatDiffersFromTheMastersIsReplacedByTheMastersState) {
    BoardCheck& check = OnlineCoupling::instance().boardCheck;
    check.reset();
    int repairsBefore = check.repairs;
    ch().deliver("PLAYERTURN", "5");  // the master hands the turn over: checkpoint 1
    ch().myTurn = true;
    frame();
    ASSERT_EQ(G::playerTurn, kGreen);
    ASSERT_EQ(check.checkpoint(), 1);
    ch().boardTagIn = "1:" + BoardCheck::hashOfMatch();
    frame();
    EXPECT_TRUE(ch().gameCommandOut.empty()) << "the boards agree";

    G::brikkePos[13] = 7;  // this board drifts
    ch().deliver("PLAYERTURN", "5");
    frame();
    ASSERT_EQ(check.checkpoint(), 2);
    ch().boardTagIn = "2:deadbeef";
    frame();
    EXPECT_EQ(ch().gameCommandOut, "STATEREQUEST");
    EXPECT_EQ(ch().gameMessageOut, "2");
    EXPECT_TRUE(check.waitingForState());
    g->rollDicePressed();
    EXPECT_EQ(G::gameStatus, 101) << "no throw while the state is on its way";
    ch().gameCommandOut.clear();
    ch().gameMessageOut.clear();

    // The master's state: blue in turn, a blue chip out, green's chip home.
    ch().deliver("STATE", "4:1:0,0,0,0,20,0,0,0,0,0,0,0,0,0,0,0:0101:0");
    frame();
    EXPECT_EQ(G::brikkePos[4], 20);
    EXPECT_EQ(G::brikkePos[13], 0);
    EXPECT_EQ(G::playerTurn, kBlue);
    EXPECT_FALSE(ch().myTurn) << "blue is the master's";
    EXPECT_EQ(ch().curPlayerTurn, 2);
    EXPECT_EQ(check.checkpoint(), 4);
    EXPECT_EQ(check.repairs, repairsBefore + 1);
    EXPECT_FALSE(check.waitingForState());
    EXPECT_TRUE(ch().gameCommandOut.empty());
}

// On the master, a request is answered with the board as it stands once
// everything before the request is applied.
TEST_F(CouplingTest, TheMasterAnswersARequestWithItsState) {
    BoardCheck& check = OnlineCoupling::instance().boardCheck;
    check.reset();
    room().isMaster = true;
    room().myID = 2;
    G::brikkePos[5] = 12;
    ch().deliver("MOVE", "60499");  // applied first
    ch().deliver("STATEREQUEST", "1");
    for (int i = 0; i < 4 && ch().gameCommandOut.empty(); ++i) frame();
    EXPECT_EQ(ch().gameCommandOut, "STATE");
    auto st = online::parseState(ch().gameMessageOut);
    ASSERT_TRUE(st) << "[" << ch().gameMessageOut << "]";
    EXPECT_EQ(st->positions[4], 1) << "the move before the request is in it";
    EXPECT_EQ(st->positions[5], 12);
    EXPECT_EQ(st->playerTurn, kBlue);
    EXPECT_EQ(st->status, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(CouplingTest, ChatTravelsBothWays) {
    G::chatMessageOut = "hey";
    frame();
    EXPECT_TRUE(G::chatMessageOut.empty());
    ASSERT_EQ(ch().chatOut.size(), 1u);
    EXPECT_EQ(ch().chatOut.front(), "hey");

    G::gameStatus = 99;  // chat is shown in any state
    diceControl::diceBusy = true;
    ch().deliver("CHAT", "Bob: hi");
    frame();
    EXPECT_EQ(S::chatMessage, "Bob: hi");
    EXPECT_EQ(S::showChatMessage, S::kBubbleGreen) << "Bob's seat is green";
    ch().deliver("CHAT", "Zed: who?");
    frame();
    EXPECT_EQ(S::showChatMessage, S::kBubbleRed) << "an unknown name";
}

TEST_F(CouplingTest, AChatBubbleNamesTheSenderByIdWhenNamesAreAlike) {
    // Both devices kept the default name: the bubble must still be the sender's.
    room().gamePlayers = {player(2, "PLAYER1"), player(5, "PLAYER1")};
    S::GCPlayerAlias[1] = S::GCPlayerAlias[3] = "PLAYER1";
    room().myID = 2;
    ch().deliver("CHAT", "PLAYER1: hi", 5);
    frame();
    EXPECT_EQ(S::chatMessage, "PLAYER1: hi");
    EXPECT_EQ(S::showChatMessage, S::kBubbleGreen) << "the green seat of relay id 5";
    EXPECT_EQ(ch().gameSenderIn, 0) << "taken with the line";
}

// The opponent left the room (the room client dropped the connection, raised
// gameOverTrigger and emptied its player list in the same poll).
TEST_F(CouplingTest, TheRemainingPlayerWinsWhenTheOpponentLeaves) {
    struct Case {
        const char* what;
        int playersLeft;  // 1 while the list still holds this device, 0 after the disconnection
        bool myTurn;
    };
    for (Case c :
         {Case{"list already emptied", 0, false}, Case{"alone in the list", 1, false}, Case{"own turn", 0, true}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        G::brikkePos[12] = 7;  // green (this device) has a chip out
        G::brikkePos[4] = 20;  // so has blue
        ch().myTurn = c.myTurn;
        room().players = c.playersLeft;
        room().gameOverTrigger = true;
        frame();
        for (int k = 12; k < 16; ++k) EXPECT_EQ(G::brikkePos[k], 45) << "green's chips are home";
        EXPECT_EQ(G::brikkePos[4], 20) << "blue's board is left as it was";
        EXPECT_EQ(S::GCPlayerStatus[kGreen], 2);
        EXPECT_TRUE(g->gameOver);
        EXPECT_TRUE(S::showPopupWindow);
        EXPECT_EQ(S::popupText, "Player disconnected, " + ludoText("CONGRAT") + "Bob " + ludoText("WINS"));
        EXPECT_FALSE(room().gameOverTrigger);
        // ... and then the match is over and the main menu returns.
        EXPECT_TRUE(S::showMainMenu);
        EXPECT_FALSE(S::gameIsPlaying);
        EXPECT_EQ(G::playMode, 0);
        EXPECT_EQ(G::gameStatus, 1);
        TearDown();
    }
}

TEST_F(CouplingTest, AnOpponentLeavingADecidedMatchChangesNoResult) {
    for (int k = 4; k < 8; ++k) G::brikkePos[k] = 45;  // blue has won
    G::brikkePos[12] = 7;
    S::GCPlayerStatus[kBlue] = 2;
    // Together with blue's status 2 and gameOver this makes the match decided. The trigger may
    // then only close it; a second winner or popup would overwrite the real result.
    G::playersCompleted = 1;
    g->gameOver = true;
    room().players = 0;
    room().gameOverTrigger = true;
    frame();
    EXPECT_EQ(G::brikkePos[12], 7);
    EXPECT_EQ(S::GCPlayerStatus[kGreen], 1);
    EXPECT_FALSE(S::showPopupWindow);
    EXPECT_TRUE(S::showMainMenu);
    EXPECT_EQ(G::gameStatus, 1);
}

// The winning move arrived while this device's chat box was up (a decided
// move waits for it to close); then the winner left. The move counts: the
// winner keeps the match, and nobody wins by the other's leaving.
TEST_F(CouplingTest, AMoveWaitingUnderTheChatBoxCountsBeforeTheOpponentLeaves) {
    const int blue[4] = {45, 45, 45, 44};
    for (int k = 0; k < 4; ++k) G::brikkePos[4 + k] = blue[k];
    G::brikkePos[12] = 7;
    S::showInputChat = true;
    S::masterGUITrigger = true;     // as the shell's pass makes of the open box (no shell here)
    ch().deliver("MOVE", "10799");  // a one bringing blue's last chip home
    frame();
    ASSERT_EQ(G::gameStatus, 98) << "the move waits under the chat box";
    room().players = 0;
    room().gameOverTrigger = true;
    frame();
    EXPECT_EQ(G::brikkePos[7], 45);
    EXPECT_EQ(S::GCPlayerStatus[kBlue], 2);
    EXPECT_EQ(S::GCPlayerStatus[kGreen], 1);
    EXPECT_EQ(G::brikkePos[12], 7) << "no walkover";
    EXPECT_EQ(S::popupText, "Ann " + ludoText("WINS"));
    // The match is over, and the chat box went with it.
    EXPECT_EQ(G::gameStatus, 1);
    EXPECT_TRUE(S::showMainMenu);
    EXPECT_FALSE(S::showInputChat);
}

// The winning move reached the inbox in the frame in which the room emptied
// (the winner left at once): it is applied before the walkover is looked at.
TEST_F(CouplingTest, AMoveInTheInboxWhenTheRoomEmptiesCountsBeforeAnyWalkover) {
    const int blue[4] = {45, 45, 45, 44};
    for (int k = 0; k < 4; ++k) G::brikkePos[4 + k] = blue[k];
    G::brikkePos[12] = 7;
    ASSERT_EQ(G::gameStatus, 101);
    ch().deliver("MOVE", "10799");  // a one bringing blue's last chip home
    room().players = 0;
    room().gameOverTrigger = true;
    frame();
    EXPECT_EQ(G::brikkePos[7], 45);
    EXPECT_EQ(S::GCPlayerStatus[kBlue], 2);
    EXPECT_EQ(G::brikkePos[12], 7) << "no walkover";
    EXPECT_EQ(S::popupText, "Ann " + ludoText("WINS"));
}

TEST_F(CouplingTest, ARoomDownToOnePlayerEndsTheMatch) {
    // The trigger is not raised here: a player count of one is enough to end a running match, and
    // no win is awarded.
    room().players = 1;
    frame();
    EXPECT_TRUE(S::showMainMenu);
    EXPECT_FALSE(S::gameIsPlaying);
    EXPECT_EQ(G::playMode, 0);
    EXPECT_EQ(G::gameStatus, 1);
    EXPECT_FALSE(S::chatEnable);
}

TEST_F(CouplingTest, MalformedInboxEntriesAreIgnored) {
    // Broken in different ways: no text, no digits, a colon with nothing behind it, a move of four
    // digits instead of five, and an order without its first player.
    for (const char* m : {"", "x", "5:", "5:6059", "2,5"}) {
        ch().deliver("PLAYERTURN", m);
        ch().deliver("TURNORDER", m);
        ch().deliver("MOVE", m);
    }
    // A well-formed entry with an unknown command must be taken out of the inbox too, or it would
    // block the ones after it.
    ch().deliver("SHUFFLE", "1");
    // Sixteen entries were delivered, so twenty frames are enough even at one entry per frame.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(ch().gameCommandIn.empty());
    EXPECT_EQ(G::playerTurn, kBlue);
    for (int p : G::brikkePos) EXPECT_EQ(p, 0);
}

// The set-up of a room match on this device against a second device that
// runs only its room client and channel.
TEST(CouplingSetUp, RoomMatchStartsOnceTheRoomIsFull) {
    eng::HeadlessBackend backend;
    eng::Application::get().setBackend(&backend);
    eng::Application::get().resetRun();
    eng::Log::setEchoToStderr(false);
    G::resetClassState();
    S::reset();
    OnlineState::game().reset();
    OnlineCoupling::install();
    eng::FakeRelay relay;
    // Has to be set before the room clients below connect. It refers to the local relay, so it is
    // removed again at the end of the test.
    RoomClient::setTransportFactory([&relay] { return relay.makeClient(); });

    eng::GameObject* online = eng::Scene::current().create("RoomClient");
    online->addComponent<RoomClient>();
    online->addComponent<RPC_TurnBased_Controller>();
    OnlineState other;
    // Components created from here on use `other` instead of the game's state, which lets two
    // devices live in one process. The pointer is put back before GameLudo is created, so the
    // match engine belongs to this device.
    OnlineState::forNewComponents() = &other;
    eng::GameObject* peer = eng::Scene::current().create("PeerRoomClient");
    auto* peerClient = peer->addComponent<RoomClient>();
    peer->addComponent<RPC_TurnBased_Controller>();
    OnlineState::forNewComponents() = &OnlineState::game();
    eng::Scene::current().create("GameLudo")->addComponent<G>();

    S::gameIsPlaying = true;
    S::showMainMenu = false;
    S::GCMyAlias = "Ann";
    G::playMode = 4;  // what the match screen's PLAYONLINE does
    G::gameStatus = 7;
    // State 7 opens the room and moves on to 8, where the match is held until the room is full.
    // The room holds one of two players at this point.
    eng::Application::get().runFrames(5);
    EXPECT_EQ(G::gameStatus, 8) << "waits for the room's match";
    ASSERT_TRUE(MatchScreen::roomStatus);
    auto status = MatchScreen::roomStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->players, 1);
    EXPECT_EQ(status->max, 2);
    EXPECT_EQ(OnlineState::game().room.myName, "Ann");
    EXPECT_TRUE(OnlineState::game().room.isMaster);

    other.room.myName = "Bob";
    // The second player completes the room. The ten frames cover joining, the start of the match
    // and the master's TURNORDER reaching both devices.
    peerClient->ConnectAndMakeRoom("");
    eng::Application::get().runFrames(10);
    EXPECT_EQ(G::gameStatus, 101);
    EXPECT_EQ(S::players, 2);
    EXPECT_TRUE(S::chatEnable);
    EXPECT_EQ(S::GCPlayerAlias[1], "Ann");
    EXPECT_EQ(S::GCPlayerAlias[3], "Bob");
    EXPECT_EQ(S::GCPlayerIds[1], std::to_string(OnlineState::game().room.myID));
    EXPECT_EQ(G::playerTurn, kBlue);
    EXPECT_TRUE(OnlineState::game().channel.myTurn) << "the master begins";
    // The peer has no match engine to empty its inbox, so the command is still there to be seen.
    EXPECT_EQ(other.channel.gameCommandIn, "TURNORDER");

    // The components go first, while the relay and `other`, which are locals of this test, still
    // exist.
    eng::Scene::current().clear();
    RoomClient::setTransportFactory({});
    G::online = nullptr;
    G::resetClassState();
    S::reset();
    OnlineState::game().reset();
    eng::Application::get().setBackend(nullptr);
    eng::Log::setEchoToStderr(true);
}

// A scripted master on the other end: the hand-over carrying its move is
// lost on its way to this device five times. The master keeps sending it;
// this device's board ends up as the master's and the turn is its own.
TEST(CouplingSetUp, AHandOverLostFiveTimesStillReachesTheBoard) {
    eng::HeadlessBackend backend;
    startCoupledRun(backend);
    int lost = 0;
    eng::FakeRelay::Faults faults;
    faults.lose = [&lost](const eng::wire::Delivered& d) {
        bool chosen =
            d.method == "GameMessage" && d.args.size() >= 2 && std::get<std::string>(d.args[0]) == "PLAYERTURN";
        return chosen && lost++ < 5;
    };
    eng::FakeRelay relay;
    RoomClient::setTransportFactory([&relay] { return relay.makeClient(); });

    // The scripted master makes the room first.
    OnlineState master;
    master.room.myName = "Ann";
    OnlineState::forNewComponents() = &master;
    eng::GameObject* peer = eng::Scene::current().create("PeerRoomClient");
    auto* peerClient = peer->addComponent<RoomClient>();
    peer->addComponent<RPC_TurnBased_Controller>();
    OnlineState::forNewComponents() = &OnlineState::game();
    eng::GameObject* online = eng::Scene::current().create("RoomClient");
    online->addComponent<RoomClient>();
    online->addComponent<RPC_TurnBased_Controller>();
    eng::Scene::current().create("GameLudo")->addComponent<G>();
    peerClient->ConnectAndMakeRoom("");
    eng::Application::get().runFrames(5);

    S::gameIsPlaying = true;
    S::showMainMenu = false;
    S::GCMyAlias = "Bob";
    G::playMode = 4;
    G::gameStatus = 7;
    for (int i = 0;
         i < 120 && !(G::gameStatus == 101 && S::GCPlayerIds[3] == std::to_string(OnlineState::game().room.myID)); ++i)
        eng::Application::get().runFrames(1);
    ASSERT_EQ(G::gameStatus, 101);
    ASSERT_EQ(G::playerTurn, kBlue) << "the master begins";
    ASSERT_FALSE(OnlineState::game().channel.myTurn);

    // The master's turn: a six brings blue's chip 4 out, a three moves it on
    // and hands the turn over.
    relay.setFaults(faults);
    master.channel.gameCommandOut = "MOVE";
    master.channel.gameMessageOut = "60499";
    eng::Application::get().runFrames(10);
    EXPECT_EQ(G::brikkePos[4], 1);
    master.channel.gameCommandOut = "TURNOVER";
    master.channel.gameMessageOut = "30499";
    for (int i = 0; i < 60 * 60 && !OnlineState::game().channel.myTurn; ++i) eng::Application::get().runFrames(1);
    eng::Application::get().runFrames(5);
    EXPECT_EQ(lost, 6) << "lost five times, then delivered";
    int retries = 0;
    for (const auto& e : eng::Log::peek())
        retries += e.text.find("Retry attempt 5, MasterCommand=PLAYERTURN") != std::string::npos;
    EXPECT_EQ(retries, 1) << "sent a sixth time";
    EXPECT_TRUE(OnlineState::game().channel.myTurn);
    EXPECT_EQ(G::playerTurn, kGreen);
    EXPECT_EQ(G::brikkePos[4], 4) << "the master's board: chip 4 out and on by three";
    EXPECT_EQ(G::gameStatus, 101);

    eng::Scene::current().clear();
    RoomClient::setTransportFactory({});
    G::online = nullptr;
    G::resetClassState();
    S::reset();
    OnlineState::game().reset();
    OnlineState::forNewComponents() = &OnlineState::game();
    eng::Application::get().setBackend(nullptr);
    eng::Log::setEchoToStderr(true);
}
