// The confirmed command channel between two devices over the fake relay.
#include <gtest/gtest.h>

#include "online/payloads.h"
#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

namespace {

// Two devices in a started room, past the TURNORDER: A is the master.
struct Room2 {
    // Faults passed here act from the first message on, TURNORDER included. Most tests keep the
    // default and call setFaults after set-up, so the room starts cleanly and just the exchange
    // under test is disturbed.
    explicit Room2(eng::FakeRelay::Faults f = {}) : w(f), a(w.add("Ann")), b(w.add("Bob")) {
        w.meet({&a, &b});
        w.frames(10);
    }
    // Runs frames until the device's inbox holds something (at most `limit`).
    bool waitInbox(Device& d, double limit = 30) {
        // Counts 60 frames per unit of `limit`, so a limit of 2 allows 120 frames. The inbox is
        // looked at before a frame is run, so an entry already there costs no frame, and a
        // leftover one would end the wait at once.
        for (int i = 0; i < limit * 60; ++i) {
            if (!d.ch().gameCommandIn.empty()) return true;
            w.frames(1);
        }
        // Covers the last frame run, which the loop does not look at again.
        return !d.ch().gameCommandIn.empty();
    }
    // Must stay declared above a and b: members are initialised in declaration order, and both
    // references come from w.add().
    OnlineWorld w;
    Device& a;
    Device& b;
};

// Builds the TURNORDER payload, the beginning player's id followed by the seating order: ids(2, 2,
// 5) gives "2:2,5".
std::string ids(int first, int a, int b) {
    return std::to_string(first) + ":" + std::to_string(a) + "," + std::to_string(b);
}

}  // namespace

// TURNORDER takes message id 1 on both devices, which is the base for the ids the later tests
// expect. The set-up frames are enough for the message and its receipt to make the round trip.
TEST(Channel, TurnOrderIsTheMastersFirstMessage) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    ASSERT_TRUE(a.room().isMaster);
    EXPECT_EQ(b.take(), std::make_pair(std::string("TURNORDER"), ids(a.id(), a.id(), b.id())));
    EXPECT_TRUE(a.ch().gameCommandIn.empty()) << "the master does not send itself the turn order";
    EXPECT_EQ(a.ch().lastMessageID, 1);
    EXPECT_EQ(b.ch().lastMessageID, 1);
    for (Device* d : {&a, &b}) EXPECT_EQ(d->ch().curPlayerTurn, a.id());
    EXPECT_TRUE(a.ch().myTurn);
    EXPECT_FALSE(b.ch().myTurn);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm) << "the receipt is in";
}

TEST(Channel, TypicalExchangeThroughTheMaster) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    // Drops the TURNORDER left from set-up; otherwise the next waitInbox on B would return
    // immediately with the old entry.
    b.take();

    // B's move reaches the master's inbox once and is confirmed.
    b.ch().gameCommandOut = "MOVE";
    // A move is five digits: the dice value, two for the chip and two for the captured chip, where
    // 99 stands for no capture. "60599" is a six with chip 5 and no capture.
    b.ch().gameMessageOut = "60599";
    ASSERT_TRUE(r.waitInbox(a, 2));
    EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    // Leaves time for the receipt to get back to B. A myConfirmID of 0 means that no command is
    // waiting for confirmation.
    r.w.frames(10);
    EXPECT_EQ(b.ch().myConfirmID, 0) << "confirmed";
    EXPECT_TRUE(a.ch().gameCommandIn.empty()) << "applied once";
    EXPECT_TRUE(b.ch().gameCommandIn.empty()) << "a client's move is not passed back";

    // B's turn over: the master chooses the next player and announces it.
    b.ch().gameCommandOut = "TURNOVER";
    // The master's inbox never shows the client's TURNOVER itself. The channel turns it into a
    // PLAYERTURN and delivers that locally as well as to B, so both match engines react to the
    // same command.
    ASSERT_TRUE(r.waitInbox(a, 2));
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id())));
    EXPECT_TRUE(a.ch().myTurn);
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id())));
    EXPECT_FALSE(b.ch().myTurn);
    EXPECT_EQ(b.ch().curPlayerTurn, a.id());

    // The master's move goes to B as a master message; its TURNOVER stays local.
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "31203";
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("31203")));
    a.ch().gameCommandOut = "TURNOVER";
    // A single frame is enough here, because the master's own TURNOVER is answered on the device
    // without a trip over the relay.
    r.w.frames(1);
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(b.id())));
    EXPECT_FALSE(a.ch().myTurn);
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(b.id())));
    EXPECT_TRUE(b.ch().myTurn);
    // Only master messages are numbered. B's MOVE and TURNOVER used confirm ids of their own and
    // leave no gap in this count.
    EXPECT_EQ(a.ch().lastMessageID, 4) << "TURNORDER, PLAYERTURN, MOVE, PLAYERTURN";
    EXPECT_EQ(b.ch().lastMessageID, 4);
}

TEST(Channel, TurnOverCarriesAPendingMove) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    // A client's TURNOVER with the move that was still in its outbox.
    b.ch().gameCommandOut = "TURNOVER";
    b.ch().gameMessageOut = "40712";
    ASSERT_TRUE(r.waitInbox(a, 2));
    // An attached move follows the next player's id after a colon, so one message both applies the
    // move and passes the turn.
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id()) + ":40712"))
        << "the master applies the client's move itself";
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id()) + ":40712"));

    // The master's own TURNOVER with a move: the bare id in its inbox, the
    // move attached for the others.
    a.ch().gameCommandOut = "TURNOVER";
    a.ch().gameMessageOut = "60399";
    r.w.frames(1);
    // The master has already played this move on its own board. The id comes bare so that its
    // match engine does not apply the move a second time.
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(b.id())));
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(b.id()) + ":60399"));
}

TEST(Channel, ChatGoesDirectlyWithTheSendersName) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    // Chat has two ways out, the chatOut list and a CHAT command in the outbox. Both put the
    // sender's name in front, so the receiver sees the same form.
    b.ch().chatOut.push_back("hi");
    ASSERT_TRUE(r.waitInbox(a, 1));
    EXPECT_EQ(a.take(), std::make_pair(std::string("CHAT"), std::string("Bob: hi")));
    a.ch().gameCommandOut = "CHAT";
    // The text has a colon of its own, which must survive: only the first colon of the delivered
    // line separates name and text.
    a.ch().gameMessageOut = "hello: there";
    ASSERT_TRUE(r.waitInbox(b, 1));
    EXPECT_EQ(b.take(), std::make_pair(std::string("CHAT"), std::string("Ann: hello: there")));
    EXPECT_EQ(a.ch().lastMessageID, 1) << "chat has no ids";
}

TEST(Channel, RepeatedMasterMessageIsAppliedOnceAndAcknowledgedAgain) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    eng::FakeRelay::Faults dup;
    dup.callDuplication = 1.0;  // every delivery arrives twice
    // Set after set-up, so TURNORDER is not duplicated and the ids below start from 1.
    r.w.relay.setFaults(dup);
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "60599";
    r.w.frames(20);
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    EXPECT_TRUE(b.ch().gameCommandIn.empty()) << "the repeat is not applied again";
    // TURNORDER was 1 and this MOVE is 2. The second copy carries the same id, which is how B can
    // tell it from a new move with equal text.
    EXPECT_EQ(b.ch().lastMessageID, 2);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm);
    // Proves that duplication really took place; without it the checks above would pass for
    // nothing.
    EXPECT_GE(r.w.relay.callsDuplicated(), 2u);

    // Commands to the master: the repeat is confirmed again, handled once.
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "30399";
    r.w.frames(20);
    EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("30399")));
    EXPECT_TRUE(a.ch().gameCommandIn.empty());
    EXPECT_EQ(b.ch().myConfirmID, 0);
}

TEST(Channel, CommandToTheMasterIsResentUntilConfirmed) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    r.w.relay.setFaults(cut);
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "60599";
    // Long enough for two resends and too short for a third, while total loss keeps all of them
    // from arriving.
    r.w.seconds(5.2);
    // The exact log text is part of this test, so rewording the message in the channel breaks the
    // count.
    EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Info, "Retry send to Master, Command=MOVE Message=60599"), 2);
    EXPECT_NE(b.ch().myConfirmID, 0);
    EXPECT_TRUE(a.ch().gameCommandIn.empty());

    // B does nothing more from here on. The pending command must get through by the next resend on
    // its own.
    r.w.relay.setFaults({});
    ASSERT_TRUE(r.waitInbox(a, 3));
    EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    r.w.frames(10);
    EXPECT_EQ(b.ch().myConfirmID, 0);
    r.w.seconds(6);
    EXPECT_TRUE(a.ch().gameCommandIn.empty()) << "no further resends once confirmed";
}

// A master message lost again and again (or its receipt) is never given up
// while the other player is in the room: resent 1.5 s apart three times,
// then with growing waits, until it is answered; the message queued behind
// it follows with the next id.
TEST(Channel, MasterMessageIsResentUntilAnsweredWithGrowingWaits) {
    for (int losses : {4, 7}) {
        Room2 r;
        Device &a = r.a, &b = r.b;
        b.take();
        int lost = 0;
        eng::FakeRelay::Faults f;
        f.lose = [&](const eng::wire::Delivered& d) {
            bool chosen =
                d.method == "GameMessage" && d.args.size() >= 2 && std::get<std::string>(d.args[1]) == "60599";
            return chosen && lost++ < losses;
        };
        r.w.relay.setFaults(f);
        a.ch().gameCommandOut = "MOVE";
        a.ch().gameMessageOut = "60599";
        r.w.frames(2);
        a.ch().gameCommandOut = "MOVE";
        a.ch().gameMessageOut = "20899";
        r.w.frames(1);
        ASSERT_TRUE(a.channel->waitReceivedMSGConfirm);

        r.w.seconds(4.4);
        EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "Retry attempt"), 2) << losses;
        r.w.seconds(0.2);
        EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "Retry attempt"), 3) << losses;
        // The fourth resend waits longer than the first three.
        r.w.seconds(1.6);
        EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "Retry attempt"), 3) << losses;

        ASSERT_TRUE(r.waitInbox(b, 40)) << losses;
        EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
        EXPECT_EQ(lost, losses + 1) << "lost " << losses << " times, then delivered";
        EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "Retry attempt"), losses) << losses;
        EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "MaxRetry Failed"), 0) << "never given up";
        ASSERT_TRUE(r.waitInbox(b, 3));
        EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("20899")));
        EXPECT_EQ(b.ch().lastMessageID, 3);
        r.w.frames(20);
        EXPECT_FALSE(a.channel->waitReceivedMSGConfirm);
        EXPECT_TRUE(b.ch().gameCommandIn.empty()) << "each applied once";
    }
}

// With nobody left to answer, the wait ends.
TEST(Channel, MasterMessageWaitEndsWhenTheOtherPlayerIsGone) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    r.w.relay.setFaults(cut);
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "60599";
    r.w.seconds(3);
    ASSERT_TRUE(a.channel->waitReceivedMSGConfirm);
    b.client->disconnectFromService();
    r.w.frames(10);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm);
}

TEST(Channel, CommandsQueuedBehindAnUnconfirmedOneArriveInOrder) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "60599";
    // The outbox holds one command. This frame lets the channel take the MOVE before TURNOVER is
    // written over it.
    r.w.frames(1);
    b.ch().gameCommandOut = "TURNOVER";
    b.ch().gameMessageOut = "";
    r.w.frames(1);
    // Shows that the MOVE is still unconfirmed, so the TURNOVER really is waiting behind it.
    ASSERT_NE(b.ch().myConfirmID, 0);
    ASSERT_TRUE(r.waitInbox(a, 2));
    EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    ASSERT_TRUE(r.waitInbox(a, 2));
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id())));
    r.w.frames(30);
    EXPECT_TRUE(a.ch().gameCommandIn.empty());
    EXPECT_EQ(b.ch().myConfirmID, 0);
}

TEST(Channel, MasterMessagesQueuedBehindOneInFlightArriveInOrder) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    std::vector<std::string> sent = {"60599", "61099", "40112"};
    for (const auto& m : sent) {
        a.ch().gameCommandOut = "MOVE";
        a.ch().gameMessageOut = m;
        // One frame per move empties the outbox slot, but is too short for a receipt, so the later
        // moves queue up.
        r.w.frames(1);
    }
    for (const auto& m : sent) {
        ASSERT_TRUE(r.waitInbox(b, 2));
        EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), m));
    }
    r.w.frames(30);
    EXPECT_TRUE(b.ch().gameCommandIn.empty());
    // TURNORDER and three moves make four ids, with none spent on the waiting.
    EXPECT_EQ(b.ch().lastMessageID, 4);
}

// Every command of a long exchange arrives exactly once and in order under
// heavy loss and duplication (seeded). Commands to the master are resent
// without limit, so none may be missing.
TEST(Channel, CommandsSurviveLossAndDuplication) {
    for (std::uint32_t seed : {3u, 11u, 29u}) {
        eng::FakeRelay::Faults f;
        f.callLoss = 0.3;
        f.callDuplication = 0.3;
        f.seed = seed;
        Room2 r;
        Device &a = r.a, &b = r.b;
        r.w.relay.setFaults(f);
        b.take();
        std::vector<std::string> got;
        std::vector<std::string> want;
        for (int i = 0; i < 12; ++i) {
            // The value repeats every 6 steps and the chip every 4, so the pair first repeats
            // after 12: all twelve moves differ ("10499", "20599", "30699" and so on). A lost,
            // doubled or swapped command therefore shows in the final comparison.
            std::string move = online::formatMove({1 + i % 6, 4 + i % 4, 99});
            want.push_back(move);
            b.ch().gameCommandOut = "MOVE";
            b.ch().gameMessageOut = move;
            // Goes on after ten frames whether or not the move was confirmed, so commands pile up
            // behind lost ones.
            for (int k = 0; k < 10; ++k) {
                r.w.frames(1);
                if (a.ch().gameCommandIn == "MOVE") got.push_back(a.take().second);
            }
        }
        // Allows up to 3600 more frames for the backlog to drain, and stops early once the
        // expected number has come in.
        for (int k = 0; k < 60 * 60 && got.size() < want.size(); ++k) {
            r.w.frames(1);
            if (a.ch().gameCommandIn == "MOVE") got.push_back(a.take().second);
        }
        // Keeps running after the last expected move so that a late repeat can still surface; it
        // would make `got` longer than `want`.
        r.w.seconds(10);
        if (a.ch().gameCommandIn == "MOVE") got.push_back(a.take().second);
        EXPECT_EQ(got, want) << "seed " << seed;
        EXPECT_GT(r.w.relay.callsLost(), 0u);
        EXPECT_GT(r.w.relay.callsDuplicated(), 0u);
    }
}

// The master's board tag rides on its messages and confirmations; the
// newest one heard is kept, one that does not parse is ignored.
TEST(Channel, TheMastersBoardTagTravelsWithItsMessagesAndConfirmations) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    a.ch().boardTagOut = "3:0123abcd";
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "60599";
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    EXPECT_EQ(b.ch().boardTagIn, "3:0123abcd");
    r.w.frames(5);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm) << "the receipt is in";

    a.ch().boardTagOut = "4:ffff0000";
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "30399";
    ASSERT_TRUE(r.waitInbox(a, 2));
    r.w.frames(5);
    EXPECT_EQ(b.ch().myConfirmID, 0);
    EXPECT_EQ(b.ch().boardTagIn, "4:ffff0000") << "with the confirmation";

    // An older tag arriving late does not replace a newer one.
    eng::RelayPlayer ann = a.room().gamePlayers[a.room().slotOf(a.id())];
    b.channel->ConfirmFromMaster(ann, 12345, "2:00000000");
    EXPECT_EQ(b.ch().boardTagIn, "4:ffff0000");
    b.channel->ConfirmFromMaster(ann, 12345, "5:NOTAHASH");
    EXPECT_EQ(b.ch().boardTagIn, "4:ffff0000");
}

// A receipt lost again and again does not keep the master from hearing the
// other player: its commands are handled while the master message waits.
TEST(Channel, TheMasterHandlesCommandsWhileItsMessageWaitsForReceipts) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    eng::FakeRelay::Faults f;
    f.lose = [](const eng::wire::Delivered& d) { return d.method == "ReceiptGameMessage"; };
    r.w.relay.setFaults(f);
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "60599";
    ASSERT_TRUE(r.waitInbox(b, 2));
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    ASSERT_TRUE(a.channel->waitReceivedMSGConfirm);

    b.ch().gameCommandOut = "TURNOVER";
    b.ch().gameMessageOut = "30899";
    ASSERT_TRUE(r.waitInbox(a, 1));
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id()) + ":30899"));
    EXPECT_TRUE(a.channel->waitReceivedMSGConfirm) << "the first message still waits";
    r.w.frames(5);
    EXPECT_EQ(b.ch().myConfirmID, 0) << "confirmed";

    // Once the receipts come through, the PLAYERTURN queued meanwhile follows.
    r.w.relay.setFaults({});
    ASSERT_TRUE(r.waitInbox(b, 8));
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id()) + ":30899"));
}

TEST(Channel, AMasterMessageWaitsForEveryPlayerUntilTheMissingOneLeaves) {
    OnlineWorld w;
    Device& a = w.add("Ann", 3);
    Device& b = w.add("Bob", 3);
    Device& c = w.add("Cid", 3);
    w.meet({&a, &b, &c});
    w.frames(30);
    ASSERT_TRUE(a.room().gameStarted);
    ASSERT_FALSE(a.channel->waitReceivedMSGConfirm) << "the turn order is answered by both";
    b.take();
    c.take();
    // Cid's receipts are lost from now on; Bob's arrive.
    int cid = c.id();
    eng::FakeRelay::Faults f;
    f.lose = [cid](const eng::wire::Delivered& d) { return d.method == "ReceiptGameMessage" && d.sender == cid; };
    w.relay.setFaults(f);
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "60599";
    w.seconds(5);
    EXPECT_TRUE(a.channel->waitReceivedMSGConfirm) << "Bob's receipt alone is not enough";
    EXPECT_GE(OnlineWorld::logCount(eng::LogLevel::Warning, "Retry attempt"), 2);
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    EXPECT_EQ(c.take(), std::make_pair(std::string("MOVE"), std::string("60599")))
        << "Cid got it; his answer did not come";
    // Cid leaves: the two left have everything, and the next message goes.
    c.client->disconnectFromService();
    w.frames(10);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm);
    EXPECT_EQ(OnlineWorld::logCount(eng::LogLevel::Warning, "MaxRetry"), 0);
    a.ch().gameCommandOut = "MOVE";
    a.ch().gameMessageOut = "30499";
    w.frames(10);
    EXPECT_FALSE(a.channel->waitReceivedMSGConfirm) << "Bob answers the next one at once";
    EXPECT_EQ(b.take(), std::make_pair(std::string("MOVE"), std::string("30499")));
}

TEST(Channel, AMoveSentToTheMasterReachesEveryOtherPlayerOfALargerRoom) {
    for (int size : {2, 3}) {
        OnlineWorld w;
        Device& a = w.add("Ann", size);
        Device& b = w.add("Bob", size);
        Device* c = size > 2 ? &w.add("Cid", size) : nullptr;
        if (c) w.meet({&a, &b, c});
        else w.meet({&a, &b});
        w.frames(30);
        for (auto& d : w.devices) d->ch().inboxQueue.clear(), d->ch().takeInbox();
        b.ch().gameCommandOut = "MOVE";  // Bob's six, before he throws again
        b.ch().gameMessageOut = "61399";
        w.frames(20);
        EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("61399"))) << size;
        if (c) {
            EXPECT_EQ(c->take(), std::make_pair(std::string("MOVE"), std::string("61399")));
        }
        // In a room of three Bob hears it back (his match knows its own
        // moves); a room of two sends it to nobody.
        if (!c) {
            EXPECT_TRUE(b.ch().gameCommandIn.empty());
        }
    }
}

// The opponent's last move reached the master, and the opponent left before
// the master's match took it: the room is gone (the channel reset), the move
// is not. A match applies it before it names the player left alone winner.
TEST(Channel, MovesTheMatchHasNotTakenOutliveTheResetWhenTheOpponentLeaves) {
    Room2 r;
    Device &a = r.a, &b = r.b;
    b.take();
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "60599";
    ASSERT_TRUE(r.waitInbox(a, 2));
    b.ch().gameCommandOut = "TURNOVER";
    b.ch().gameMessageOut = "10699";
    r.w.frames(20);  // the master's match is busy: nothing taken
    b.client->disconnectFromService();
    r.w.frames(10);
    EXPECT_EQ(a.room().players, 0) << "the room is gone";
    EXPECT_EQ(a.take(), std::make_pair(std::string("MOVE"), std::string("60599")));
    EXPECT_EQ(a.take(), std::make_pair(std::string("PLAYERTURN"), std::to_string(a.id()) + ":10699"));
    EXPECT_TRUE(a.ch().gameCommandIn.empty());
}
