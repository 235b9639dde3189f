// Several matches in one run: message ids of one room must not keep the
// devices of the next room from hearing each other.
#include <gtest/gtest.h>

#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

namespace {

bool waitInbox(OnlineWorld& w, Device& d, double limit) {
    for (int i = 0; i < limit * 60 && d.ch().gameCommandIn.empty(); ++i) w.frames(1);
    return !d.ch().gameCommandIn.empty();
}

// One match between a master and a client: the turn order, a client move
// and turn over, a master move. Returns false at the first step that fails.
void playSomeTurns(OnlineWorld& w, Device& master, Device& client) {
    ASSERT_TRUE(master.room().isMaster);
    ASSERT_TRUE(waitInbox(w, client, 8)) << "the turn order reaches the client";
    EXPECT_EQ(client.take().first, "TURNORDER");
    EXPECT_EQ(client.ch().curPlayerTurn, master.id());

    master.ch().gameCommandOut = "TURNOVER";
    ASSERT_TRUE(waitInbox(w, client, 8));
    EXPECT_EQ(client.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(client.id())));
    EXPECT_TRUE(client.ch().myTurn);
    master.take();

    client.ch().gameCommandOut = "TURNOVER";
    client.ch().gameMessageOut = "60599";
    ASSERT_TRUE(waitInbox(w, master, 8));
    EXPECT_EQ(master.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(master.id()) + ":60599"));
    ASSERT_TRUE(waitInbox(w, client, 8));
    EXPECT_EQ(client.take().first, "PLAYERTURN");
    EXPECT_TRUE(master.ch().myTurn);
    EXPECT_FALSE(client.ch().myTurn);
}

}  // namespace

TEST(Rematch, EveryMatchOfARunWorksWhicheverDeviceWasMaster) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");

    // Match 1, A master. A master message is still unanswered (and one
    // queued behind it) when the room breaks up, so A's ids run ahead of B's.
    w.meet({&a, &b});
    playSomeTurns(w, a, b);
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    w.relay.setFaults(cut);
    for (const char* m : {"60599", "61099"}) {
        a.ch().gameCommandOut = "MOVE";
        a.ch().gameMessageOut = m;
        w.seconds(6.5);
    }
    ASSERT_EQ(a.ch().lastMessageID, b.ch().lastMessageID + 1);
    w.relay.setFaults({});

    // B leaves; A is alone and drops the connection too.
    b.client->disconnectFromService();
    w.frames(5);
    ASSERT_FALSE(a.client->transport().isConnected());

    // Match 2: B connects first and is the master now.
    w.meet({&b, &a});
    ASSERT_TRUE(b.room().gameStarted && a.room().gameStarted);
    playSomeTurns(w, b, a);

    // Match 3: A leaves, both come back, A master again.
    a.client->disconnectFromService();
    w.frames(5);
    w.meet({&a, &b});
    playSomeTurns(w, a, b);
}

TEST(Rematch, ATurnHeldAtTheEndOfAMatchIsNotCarriedIntoTheNext) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");
    w.meet({&a, &b});
    playSomeTurns(w, a, b);
    // B holds the turn when the room breaks up.
    a.ch().gameCommandOut = "TURNOVER";
    ASSERT_TRUE(waitInbox(w, b, 8));
    ASSERT_TRUE(b.ch().myTurn);
    a.client->disconnectFromService();
    w.frames(5);

    // A makes the next room again; its TURNORDER is held back for a while.
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    w.relay.setFaults(cut);
    w.meet({&a, &b});
    ASSERT_TRUE(b.room().gameStarted);
    EXPECT_FALSE(b.ch().myTurn) << "B may not throw before the turn order";
    EXPECT_EQ(b.ch().curPlayerTurn, -1);
    EXPECT_TRUE(a.ch().myTurn);

    w.relay.setFaults({});
    ASSERT_TRUE(waitInbox(w, b, 8));
    EXPECT_EQ(b.take().first, "TURNORDER");
    EXPECT_EQ(b.ch().curPlayerTurn, a.id());
    EXPECT_FALSE(b.ch().myTurn);
}
