// Turn order, the per-slot confirm ids and the hand-over when the master changes.
#include <gtest/gtest.h>

#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

namespace {

// Builds a player with just an id and a name; the other fields keep the defaults that RelayPlayer
// gives them.
eng::RelayPlayer player(int id, const std::string& name) {
    eng::RelayPlayer p;
    p.id = id;
    p.name = name;
    return p;
}

// A device that is not connected, with a room picture set by hand.
struct Offline {
    // d refers to a device inside w, so w has to stay declared before d: members are initialised
    // in the order of declaration. The ids 2 and 5 leave a gap, which lets the tests tell an id
    // from a list position. players is set by hand too, as the list does not update it.
    Offline() : d(w.add("Ann")) {
        d.room().gamePlayers = {player(2, "Ann"), player(5, "Bob")};
        d.room().players = 2;
        d.room().myID = 2;
        d.room().isMaster = true;
    }
    OnlineWorld w;
    Device& d;
};

}  // namespace

TEST(TurnOrder, NextPlayerWrapsAfterTheHighestId) {
    Offline o;
    auto& ch = *o.d.channel;
    // Besides the plain wrap from 5 to 2, the cases use ids that nobody has: -1 gives the lowest
    // id, 3 gives the next one above it, 5, and 9 lies above them all and wraps to 2.
    struct Case {
        int from;
        int next;
    } cases[] = {{5, 2}, {2, 5}, {-1, 2}, {3, 5}, {9, 2}};
    for (const Case& c : cases) {
        // Each call queues one PLAYERTURN, so the queue is emptied first for the size check to
        // hold in every round.
        o.d.ch().masterQueue.clear();
        EXPECT_EQ(ch.nextPlayer(c.from, ""), c.next) << "from " << c.from;
        ASSERT_EQ(o.d.ch().masterQueue.size(), 1u);
        EXPECT_EQ(o.d.ch().masterQueue.back(), std::make_pair(std::string("PLAYERTURN"), std::to_string(c.next)));
    }
    o.d.ch().masterQueue.clear();
    // A second argument that is not empty is appended to the next id after a colon.
    EXPECT_EQ(ch.nextPlayer(2, "60599"), 5);
    EXPECT_EQ(o.d.ch().masterQueue.back().second, "5:60599");
}

TEST(TurnOrder, NextPlayerWithNobodyInTheRoomKeepsTheTurn) {
    Offline o;
    o.d.room().players = 0;
    o.d.room().gamePlayers.clear();
    // With no players the id passed in comes back unchanged and no PLAYERTURN is queued.
    EXPECT_EQ(o.d.channel->nextPlayer(5, ""), 5);
    EXPECT_TRUE(o.d.ch().masterQueue.empty());
}

TEST(TurnOrder, TurnOrderNamesTheMasterFirstInListOrder) {
    Offline o;
    o.d.channel->makeTurnOrder();
    EXPECT_EQ(o.d.channel->turnOrder, "2:2,5");
    o.d.room().myID = 5;
    o.d.channel->makeTurnOrder();
    // Only the part before the colon follows myID; the list after it keeps the order of
    // gamePlayers.
    EXPECT_EQ(o.d.channel->turnOrder, "5:2,5");
    o.d.channel->makePlayerListString();
    // This equals the first turn order only by chance: here the leading 2 is the number of
    // players, not an id.
    EXPECT_EQ(o.d.channel->gamePlayersString, "2:2,5");
}

TEST(TurnOrder, ConfirmIdsFollowThePlayersWhoStayed) {
    Offline o;
    o.d.channel->makePlayerListString();  // records 2, 5
    o.d.ch().lastClientConfirmID = {111, 222};
    o.d.room().gamePlayers = {player(5, "Bob")};
    o.d.room().players = 1;
    o.d.channel->playerNumberChanged();
    // Bob moves from slot 1 to slot 0 and takes his 222 along. Ann's 111 is dropped, and the slot
    // left over reads 1.
    EXPECT_EQ(o.d.ch().lastClientConfirmID, (std::vector<int>{222, 1}));
    EXPECT_EQ(o.d.channel->gamePlayersString, "1:5");

    // Not the master: nothing changes.
    o.d.room().isMaster = false;
    o.d.ch().lastClientConfirmID = {7, 8};
    o.d.channel->playerNumberChanged();
    EXPECT_EQ(o.d.ch().lastClientConfirmID, (std::vector<int>{7, 8}));
}

TEST(TurnOrder, PlayerSlotIsTheLastMatchAmongPresentPlayers) {
    Offline o;
    o.d.room().gamePlayers = {player(2, "Ann"), player(5, "Bob"), player(2, "Ann")};
    o.d.room().players = 2;  // only the first two count
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(2), 0);
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(5), 1);
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(7), -1);
    // Once the third entry counts, id 2 matches at 0 and at 2, and the later position is returned.
    o.d.room().players = 3;
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(2), 2);
}

namespace {

// Three devices; A is the master and has handed the turn on twice, so C
// holds it. Then A leaves and B (who followed A) becomes the master.
struct Room3 {
    explicit Room3() : a(w.add("Ann", 3)), b(w.add("Bob", 3)), c(w.add("Cid", 3)) {
        w.meet({&a, &b, &c});
        w.frames(10);
        b.take();
        c.take();
        a.ch().gameCommandOut = "TURNOVER";
        w.frames(20);
        b.ch().gameCommandOut = "TURNOVER";
        w.frames(30);
        // Empties the inboxes after the two turn-overs, so that a later check for an empty
        // gameCommandIn concerns the hand-over alone.
        for (Device* d : {&a, &b, &c}) d->ch().inboxQueue.clear(), d->ch().takeInbox();
    }
    OnlineWorld w;
    Device& a;
    Device& b;
    Device& c;
};

}  // namespace

TEST(HandOver, TurnHolderConfirmsItsTurnToTheNewMaster) {
    Room3 r;
    ASSERT_TRUE(r.c.ch().myTurn);
    ASSERT_EQ(r.b.ch().curPlayerTurn, r.c.id());
    // The devices share one log. Clearing it here makes the counts below cover only what follows
    // A's leaving.
    eng::Log::clear();
    r.a.client->disconnectFromService();
    r.w.frames(3);
    ASSERT_TRUE(r.b.room().isMaster);
    EXPECT_FALSE(r.c.room().isMaster);
    EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Info, "PlayerTurn timer started"), 1);
    EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Info, "I not Master, send STILLMYTURN"), 1)
        << "only the turn holder sends it, once";
    r.w.frames(10);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck) << "STILLMYTURN stops the check";
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.c.id());
    // Six seconds outlast the five-second limit, so a check that was still running would have
    // moved the turn by now.
    r.w.seconds(6);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.c.id()) << "the turn stays with its holder";
    EXPECT_TRUE(r.c.ch().myTurn);
    EXPECT_TRUE(r.c.ch().gameCommandIn.empty()) << "no PLAYERTURN was announced";
}

TEST(HandOver, SilentTurnHolderLosesTheTurnAfterFiveSeconds) {
    Room3 r;
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    // The loss is switched on only after Room3 has passed the turn round, which needs working
    // calls, and before A leaves.
    r.w.relay.setFaults(cut);  // C's STILLMYTURN never arrives
    r.a.client->disconnectFromService();
    r.w.frames(3);
    ASSERT_TRUE(r.b.channel->onMasterChangeWhoTurnCheck);
    r.w.seconds(4.8);
    EXPECT_TRUE(r.b.channel->onMasterChangeWhoTurnCheck);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.c.id());
    // The three frames and 4.8 seconds stay just short of five seconds; another 0.4 goes past the
    // limit.
    r.w.seconds(0.4);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.b.id()) << "after the highest id comes the lowest";
    EXPECT_EQ(r.b.ch().MasterCommand, "PLAYERTURN") << "the next player is announced";
    EXPECT_EQ(r.b.ch().MasterMessage, std::to_string(r.b.id()));
}

TEST(HandOver, ChannelResetStopsTheWhoTurnCheck) {
    Room3 r;
    r.b.channel->onMasterChangeWhoTurnCheck = true;
    // At 4.9 the check is about a tenth of a second from running out, so it would soon move the
    // turn if the reset left it on.
    r.b.channel->onMasterChangeWhoTurnCheckTimer = 4.9f;
    // The room is gone: the disconnection resets the channel.
    r.b.client->disconnectFromService();
    r.w.frames(2);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck);
    // The turn is read after the reset, so the test holds whatever value the reset leaves there.
    int turn = r.b.ch().curPlayerTurn;
    r.w.seconds(6);
    EXPECT_EQ(r.b.ch().curPlayerTurn, turn);
    EXPECT_TRUE(r.b.ch().masterQueue.empty());
}
