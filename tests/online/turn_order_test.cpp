// Turn order, the per-slot confirm ids and the hand-over when the master changes.
#include <gtest/gtest.h>

#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

namespace {

eng::RelayPlayer player(int id, const std::string& name) {
    eng::RelayPlayer p;
    p.id = id;
    p.name = name;
    return p;
}

// A device that is not connected, with a room picture set by hand.
struct Offline {
    Offline() : d(w.add("Ann")) {
        // The ids 2 and 5 leave a gap, so a next player found by adding one to an id would fail.
        d.room().gamePlayers = {player(2, "Ann"), player(5, "Bob")};
        d.room().players = 2;
        d.room().myID = 2;
        d.room().isMaster = true;
    }
    // The world must stay declared above the reference: members are initialised in declaration
    // order, and d is bound to a device that w creates.
    OnlineWorld w;
    Device& d;
};

}  // namespace

// No seats are set here, so the order comes from the ids in the room. The next player is the
// lowest id above the given one, or the lowest of all if there is none: 3 gives 5 although nobody
// has id 3, 9 wraps to 2, and -1 gives 2.
TEST(TurnOrder, NextPlayerWrapsAfterTheHighestId) {
    Offline o;
    auto& ch = *o.d.channel;
    struct Case {
        int from;
        int next;
    } cases[] = {{5, 2}, {2, 5}, {-1, 2}, {3, 5}, {9, 2}};
    for (const Case& c : cases) {
        // nextPlayer appends its announcement to the queue, so it is emptied to see exactly one
        // entry per case.
        o.d.ch().masterQueue.clear();
        EXPECT_EQ(ch.nextPlayer(c.from, ""), c.next) << "from " << c.from;
        ASSERT_EQ(o.d.ch().masterQueue.size(), 1u);
        EXPECT_EQ(o.d.ch().masterQueue.back(), std::make_pair(std::string("PLAYERTURN"), std::to_string(c.next)));
    }
    o.d.ch().masterQueue.clear();
    // The finished move travels with the announcement, behind the id of the player who is next.
    EXPECT_EQ(ch.nextPlayer(2, "60599"), 5);
    EXPECT_EQ(o.d.ch().masterQueue.back().second, "5:60599");
}

TEST(TurnOrder, NextPlayerWithNobodyInTheRoomKeepsTheTurn) {
    Offline o;
    o.d.room().players = 0;
    o.d.room().gamePlayers.clear();
    // With no one to pass to, the given id comes back and nothing is announced.
    EXPECT_EQ(o.d.channel->nextPlayer(5, ""), 5);
    EXPECT_TRUE(o.d.ch().masterQueue.empty());
}

TEST(TurnOrder, TurnOrderNamesTheMasterFirstInListOrder) {
    Offline o;
    o.d.channel->makeTurnOrder();
    EXPECT_EQ(o.d.channel->turnOrder, "2:2,5");
    // The number before the colon is the master's own id; the list after it keeps the room's order
    // even when the master is second.
    o.d.room().myID = 5;
    o.d.channel->makeTurnOrder();
    EXPECT_EQ(o.d.channel->turnOrder, "5:2,5");
    o.d.channel->makePlayerListString();
    // This looks like the turn order but the leading 2 is the number of players. With only id 5
    // left the same string reads "1:5", as the next test shows.
    EXPECT_EQ(o.d.channel->gamePlayersString, "2:2,5");
}

TEST(TurnOrder, ConfirmIdsFollowThePlayersWhoStayed) {
    Offline o;
    // Must run before the list changes: the recorded string is what tells which slot belonged to
    // which id.
    o.d.channel->makePlayerListString();  // records 2, 5
    o.d.ch().lastClientConfirmID = {111, 222};
    o.d.room().gamePlayers = {player(5, "Bob")};
    o.d.room().players = 1;
    o.d.channel->playerNumberChanged();
    // Id 5 moves from slot 1 to slot 0 and takes its confirm id 222 along; the slot that became
    // free gets 1. Without the move, 5 would be compared with 111, the id of the player who left.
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
    // Id 2 is listed twice, at 0 and 2. The player count decides how far the search goes, so the
    // second entry is found only once the count is 3.
    o.d.room().gamePlayers = {player(2, "Ann"), player(5, "Bob"), player(2, "Ann")};
    o.d.room().players = 2;  // only the first two count
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(2), 0);
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(5), 1);
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(7), -1);
    o.d.room().players = 3;
    EXPECT_EQ(o.d.channel->getPlayerDataPosInArray(2), 2);
}

namespace {

// Three devices; A is the master and has handed the turn on twice, so C
// holds it. Then A leaves and B (who followed A) becomes the master.
struct Room3 {
    explicit Room3() : a(w.add("Ann", 3)), b(w.add("Bob", 3)), c(w.add("Cid", 3)) {
        // They connect in this order, so A creates the room and is its master.
        w.meet({&a, &b, &c});
        w.frames(10);
        b.take();
        c.take();
        // A passes the turn to B, and after enough frames for that to arrive B passes it to C. The
        // order matters, since each sender has to hold the turn when it sends.
        a.ch().gameCommandOut = "TURNOVER";
        w.frames(20);
        b.ch().gameCommandOut = "TURNOVER";
        w.frames(30);
        // Drops both the waiting entries and the current one, so that a later take() shows only
        // what the test itself caused.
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
    // The log still holds lines from the set-up; the counts below must cover the hand-over alone.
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
    // Longer than the five-second check, so a check that was still running would have moved the
    // turn by now.
    r.w.seconds(6);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.c.id()) << "the turn stays with its holder";
    EXPECT_TRUE(r.c.ch().myTurn);
    EXPECT_TRUE(r.c.ch().gameCommandIn.empty()) << "no PLAYERTURN was announced";
}

TEST(HandOver, SilentTurnHolderLosesTheTurnAfterFiveSeconds) {
    Room3 r;
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    // The loss is switched on before A leaves, because C answers the change of master within a few
    // frames.
    r.w.relay.setFaults(cut);  // C's STILLMYTURN never arrives
    r.a.client->disconnectFromService();
    r.w.frames(3);
    ASSERT_TRUE(r.b.channel->onMasterChangeWhoTurnCheck);
    // Together with the 3 frames above this makes 4.85 seconds, just short of the limit; the 0.4
    // seconds below bring it to 5.25, just past it.
    r.w.seconds(4.8);
    EXPECT_TRUE(r.b.channel->onMasterChangeWhoTurnCheck);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.c.id());
    r.w.seconds(0.4);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck);
    // After C's seat comes A's, whose colour B's device plays now that A left.
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.a.id()) << "the seat after C's";
    // B's device plays this turn, but under A's id. The flag speaks only of a device's own seat,
    // so it stays false.
    EXPECT_FALSE(r.b.ch().myTurn);
    EXPECT_EQ(r.b.ch().MasterCommand, "PLAYERTURN") << "the next player is announced";
    EXPECT_EQ(r.b.ch().MasterMessage, std::to_string(r.a.id()));
    EXPECT_EQ(r.b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(r.a.id())))
        << "and the new master's own match hears it";
}

TEST(HandOver, ATurnTheLeavingMasterHeldIsPlayedByTheNewOne) {
    Room3 r;
    r.c.ch().gameCommandOut = "TURNOVER";  // the turn comes back to A
    r.w.frames(30);
    for (Device* d : {&r.a, &r.b, &r.c}) d->ch().inboxQueue.clear(), d->ch().takeInbox();
    ASSERT_TRUE(r.a.ch().myTurn);
    // Both remaining devices have accepted the same last message id. That common start is what
    // lets the new master's next message, one higher, count as new for C.
    int acceptedByC = r.c.ch().lastMessageID;
    ASSERT_EQ(r.b.ch().lastMessageID, acceptedByC);
    eng::Log::clear();
    r.a.client->disconnectFromService();
    r.w.frames(3);
    ASSERT_TRUE(r.b.room().isMaster);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck) << "nobody is asked: the turn is a leaver's";
    EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Info, "I not Master, send STILLMYTURN"), 0);
    // B queues the announcement for itself as well, since its own match has to learn that A's seat
    // is now played from here.
    EXPECT_EQ(r.b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(r.a.id())));
    r.w.frames(20);
    // The new master goes on from the last id it accepted, and C hears it.
    EXPECT_EQ(r.b.ch().lastMessageID, acceptedByC + 1);
    EXPECT_EQ(r.c.ch().lastMessageID, acceptedByC + 1);
    EXPECT_EQ(r.c.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(r.a.id())));
    EXPECT_EQ(r.c.ch().curPlayerTurn, r.a.id());
    EXPECT_FALSE(r.c.ch().myTurn);

    // B's device ends the leaver's turn: after A's seat comes B's own.
    r.b.ch().gameCommandOut = "TURNOVER";
    // Time for B's command to go through its own master side and for the new turn to reach C.
    r.w.frames(20);
    EXPECT_EQ(r.b.ch().curPlayerTurn, r.b.id());
    EXPECT_TRUE(r.b.ch().myTurn) << "the seat after A's is B's own";
    EXPECT_EQ(r.c.ch().curPlayerTurn, r.b.id());
}

TEST(TurnOrder, GoesRoundTheSeatsInTheMastersOrderLeaversIncluded) {
    Offline o;
    o.d.room().gamePlayers = {player(7, "Cid"), player(2, "Ann"), player(5, "Bob")};
    o.d.room().players = 3;
    // Once seats are set they decide the order instead of the ids: 5 is followed by 7, where id
    // order would wrap to 2, and -1 starts at the first seat.
    o.d.ch().seatIds = {7, 2, 5};  // as TURNORDER seated them: not in id order
    auto& ch = *o.d.channel;
    struct Case {
        int from;
        int next;
    } cases[] = {{7, 2}, {2, 5}, {5, 7}, {-1, 7}};
    for (const Case& c : cases) EXPECT_EQ(ch.nextPlayer(c.from, ""), c.next) << "from " << c.from;
    // Bob leaves: his seat keeps its turn (the master's device plays it).
    o.d.room().gamePlayers = {player(7, "Cid"), player(2, "Ann")};
    o.d.room().players = 2;
    o.d.ch().masterQueue.clear();
    // Id 5 is no longer in the player list but still in seatIds, so it is next all the same, and
    // the move is passed on with it.
    EXPECT_EQ(ch.nextPlayer(2, "40799"), 5);
    EXPECT_EQ(o.d.ch().masterQueue.back(), std::make_pair(std::string("PLAYERTURN"), std::string("5:40799")));
    EXPECT_EQ(ch.nextPlayer(5, ""), 7);
}

TEST(TurnOrder, FourPlayersAreSeatedAndTakeTurnsInListOrder) {
    OnlineWorld w;
    Device& a = w.add("Ann", 4);
    Device& b = w.add("Bob", 4);
    Device& c = w.add("Cid", 4);
    Device& d = w.add("Dan", 4);
    // With three of four players the room must wait; the match starts only when the fourth joins.
    w.meet({&a, &b, &c});
    EXPECT_FALSE(a.room().gameStarted) << "three of four";
    w.meet({&d});
    w.frames(10);
    // A is both the master named before the colon and the first in the list, so its id appears
    // twice.
    std::string order = std::to_string(a.id()) + ":" + std::to_string(a.id()) + "," + std::to_string(b.id()) + "," +
                        std::to_string(c.id()) + "," + std::to_string(d.id());
    EXPECT_EQ(a.channel->turnOrder, order);
    std::vector<int> seats{a.id(), b.id(), c.id(), d.id()};
    Device* all[] = {&a, &b, &c, &d};
    for (Device* x : all) EXPECT_EQ(x->ch().seatIds, seats) << x->room().myName;
    for (Device* x : {&b, &c, &d}) EXPECT_EQ(x->take(), std::make_pair(std::string("TURNORDER"), order));
    // Each player ends its turn in seat order; everybody follows.
    for (int turn = 0; turn < 5; ++turn) {
        Device& holder = *all[turn % 4];
        Device& next = *all[(turn + 1) % 4];
        ASSERT_TRUE(holder.ch().myTurn) << "turn " << turn;
        holder.ch().gameCommandOut = "TURNOVER";
        w.frames(20);
        for (Device* x : all) {
            EXPECT_EQ(x->ch().curPlayerTurn, next.id()) << "turn " << turn << " on " << x->room().myName;
            // Compares addresses, so exactly one device may believe it is in turn and the other
            // three must not.
            EXPECT_EQ(x->ch().myTurn, x == &next) << "turn " << turn << " on " << x->room().myName;
            // Emptied after each turn so that announcements do not pile up over the rounds.
            x->ch().inboxQueue.clear(), x->ch().takeInbox();
        }
    }
}

TEST(HandOver, ChannelResetStopsTheWhoTurnCheck) {
    Room3 r;
    // The check is set going by hand with 4.9 of its five seconds used up. Were it not stopped by
    // the reset, it would hand the turn on almost at once, well within the six seconds below.
    r.b.channel->onMasterChangeWhoTurnCheck = true;
    r.b.channel->onMasterChangeWhoTurnCheckTimer = 4.9f;
    // The room is gone: the disconnection resets the channel.
    r.b.client->disconnectFromService();
    r.w.frames(2);
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck);
    // Read after the reset, because the reset may change the turn itself; only a later change
    // would be wrong.
    int turn = r.b.ch().curPlayerTurn;
    r.w.seconds(6);
    EXPECT_EQ(r.b.ch().curPlayerTurn, turn);
    EXPECT_TRUE(r.b.ch().masterQueue.empty());
}

TEST(HandOver, ATurnOverAfterAMasterChangeEndsTheWhoTurnCheck) {
    // C ended its turn just before A left; the TURNOVER never reached A and
    // is resent to the new master B, which must not hand the turn on once
    // more when its who-turn check runs out.
    Room3 r;
    // The filter captures this flag by reference, so setting it to false further down reopens the
    // path without installing new faults. Only calls to the master are lost; the rest of the
    // traffic goes on.
    bool toMasterLost = true;
    eng::FakeRelay::Faults f;
    f.lose = [&toMasterLost](const eng::wire::Delivered& d) {
        return toMasterLost && d.method == "GameMessageToMaster";
    };
    r.w.relay.setFaults(f);
    r.c.ch().gameCommandOut = "TURNOVER";
    r.w.frames(10);
    // C gives up its turn as soon as it sends the command, without waiting for a confirmation.
    // That is why it will not answer the new master with STILLMYTURN.
    ASSERT_FALSE(r.c.ch().myTurn);
    r.a.client->disconnectFromService();
    // Reopened before the next frames run, so that C's resend can get through to B.
    toMasterLost = false;
    r.w.frames(3);
    ASSERT_TRUE(r.b.channel->onMasterChangeWhoTurnCheck) << "C, not in turn any more, sends no STILLMYTURN";
    r.w.seconds(3);  // C's resend reaches B
    EXPECT_FALSE(r.b.channel->onMasterChangeWhoTurnCheck);
    // The resent command itself moved the turn on, once. The value is kept to show that the six
    // seconds below, longer than the check, do not move it a second time.
    int after = r.b.ch().curPlayerTurn;
    EXPECT_EQ(after, r.a.id()) << "after C's seat comes A's, played by B's device";
    r.w.seconds(6);
    EXPECT_EQ(r.b.ch().curPlayerTurn, after) << "nobody's turn was skipped";
}
