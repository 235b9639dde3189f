// Remote calls from the wrong sender, with the wrong arguments or with
// payloads that do not parse are ignored with a warning.
#include <algorithm>

#include <gtest/gtest.h>

#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

namespace {

// A raw relay client that follows no rules: it joins like the game does and
// then sends whatever a test wants.
struct Rogue {
    explicit Rogue(eng::FakeRelay& relay) : client(relay.makeClient()) {
        client->setEventHandler([this](const eng::RelayEvent& e) {
            if (e.type == eng::RelayEventType::JoinedLobby) client->joinRandomRoom();
            if (e.type == eng::RelayEventType::JoinRandomFailed) client->createRoom("", 2, true, true);
        });
    }
    void send(const std::string& method, std::vector<eng::RelayArg> args,
              eng::RelayTarget target = eng::RelayTarget::Others) {
        ASSERT_TRUE(client->call(method, args, target));
    }
    int id() const { return client->localId(); }
    std::unique_ptr<eng::FakeRelayClient> client;
};

// Frames in which the rogue is polled too.
void run(OnlineWorld& w, Rogue& r, int n) {
    for (int i = 0; i < n; ++i) {
        w.frames(1);
        r.client->poll();
    }
}

eng::RelayPlayer stranger() {
    eng::RelayPlayer p;
    p.id = 999;
    p.name = "Eve";
    return p;
}

}  // namespace

// A room of three (A master, B, and the rogue R): R is in the list but is not
// the master.
TEST(SenderCheck, OnlyTheMasterMaySendGameMessagesAndConfirmations) {
    OnlineWorld w;
    Device& a = w.add("Ann", 3);
    Device& b = w.add("Bob", 3);
    w.meet({&a, &b});
    Rogue r(w.relay);
    r.client->connect("", 0, "1.0", "Rex");
    run(w, r, 20);
    ASSERT_TRUE(b.room().gameStarted);
    ASSERT_EQ(b.room().players, 3);
    b.take();
    int before = b.ch().lastMessageID;

    r.send("GameMessage", {std::string("PLAYERTURN"), std::to_string(b.id()), 100});
    run(w, r, 5);
    EXPECT_EQ(b.ch().lastMessageID, before);
    EXPECT_TRUE(b.ch().gameCommandIn.empty());
    EXPECT_FALSE(b.ch().myTurn);
    EXPECT_GE(OnlineWorld::logCount(eng::LogLevel::Warning, "Ignored GameMessage from Rex"), 2) << "on A and B";

    // A pending command of B: the rogue's confirmation does not clear it.
    eng::FakeRelay::Faults cut;
    cut.callLoss = 1.0;
    w.relay.setFaults(cut);
    b.ch().gameCommandOut = "MOVE";
    b.ch().gameMessageOut = "60599";
    run(w, r, 2);
    w.relay.setFaults({});
    int pending = b.ch().myConfirmID;
    ASSERT_NE(pending, 0);
    r.send("ConfirmFromMaster", {pending});
    run(w, r, 2);
    EXPECT_EQ(b.ch().myConfirmID, pending);
    EXPECT_GE(OnlineWorld::logCount(eng::LogLevel::Warning, "Ignored ConfirmFromMaster from Rex"), 1);

    // The rogue's receipt in B's name does not count for B.
    ASSERT_TRUE(a.channel->waitReceivedMSGConfirm) << "R never answers the turn order";
    auto& from = a.ch().receiptsFrom;
    std::erase(from, b.id());  // as if B's receipt were still missing
    r.send("ReceiptGameMessage", {a.ch().lastMessageID, b.id()}, eng::RelayTarget::Master);
    run(w, r, 2);
    EXPECT_EQ(std::count(from.begin(), from.end(), b.id()), 0) << "B's receipt";
    EXPECT_GE(OnlineWorld::logCount(eng::LogLevel::Warning, "Ignored ReceiptGameMessage from Rex"), 1);
}

TEST(SenderCheck, MasterSideCallsOnlyOnTheMasterAndFromPlayersInTheList) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");
    w.meet({&a, &b});
    b.take();
    eng::RelayPlayer bob = *a.room().player(b.id());

    // Not in the list.
    a.channel->receiveCall(stranger(), "GameMessageToMaster", {std::string("MOVE"), std::string("60599"), 4321});
    a.channel->receiveCall(stranger(), "ChatMessage", {std::string("hi")});
    a.channel->ReceiptGameMessage(stranger(), a.ch().lastMessageID, 999);
    EXPECT_TRUE(a.ch().gameCommandIn.empty());
    EXPECT_FALSE(a.ch().receivedCommandToMaster);
    EXPECT_TRUE(a.ch().msgLock.empty());

    // On a device that is not the master.
    eng::RelayPlayer ann = *b.room().player(a.id());
    b.channel->GameMessageToMaster(ann, "MOVE", "60599", 4321);
    b.channel->ReceiptGameMessage(ann, b.ch().lastMessageID, a.id());
    EXPECT_FALSE(b.ch().receivedCommandToMaster);
    EXPECT_TRUE(b.ch().msgLock.empty());

    // From a player in the list, on the master: accepted.
    a.channel->GameMessageToMaster(bob, "MOVE", "60599", 4321);
    EXPECT_TRUE(a.ch().receivedCommandToMaster);
    EXPECT_EQ(a.ch().msgLock, "ConfirmFromMaster");
}

TEST(SenderCheck, CallsWithWrongArgumentsOrBadCommandsAreIgnored) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");
    w.meet({&a, &b});
    b.take();
    eng::RelayPlayer bob = *a.room().player(b.id());
    eng::RelayPlayer ann = *b.room().player(a.id());
    using Args = std::vector<eng::RelayArg>;
    struct Case {
        const char* method;
        Args args;
    } atMaster[] = {
        {"GameMessageToMaster", Args{std::string("MOVE"), std::string("60599")}},
        {"GameMessageToMaster", Args{std::string("MOVE"), 60599, 1234}},
        {"GameMessageToMaster", Args{std::string("MOVE"), std::string("6059"), 1234}},
        {"GameMessageToMaster", Args{std::string("MOVE"), std::string("70599"), 1234}},
        {"GameMessageToMaster", Args{std::string("MOVE"), std::string("61699"), 1234}},
        {"GameMessageToMaster", Args{std::string("TURNOVER"), std::string("x"), 1234}},
        {"GameMessageToMaster", Args{std::string("STILLMYTURN"), std::string("5"), 1234}},
        {"GameMessageToMaster", Args{std::string("PLAYERTURN"), std::string("5"), 1234}},
        {"GameMessageToMaster", Args{std::string("DROPTABLE"), std::string(""), 1234}},
        {"ReceiptGameMessage", Args{std::string("1"), b.id()}},
        {"ChatMessage", Args{}},
        {"Teleport", Args{1}},
    };
    for (const Case& c : atMaster) {
        a.channel->receiveCall(bob, c.method, c.args);
        EXPECT_FALSE(a.ch().receivedCommandToMaster) << c.method;
        EXPECT_TRUE(a.ch().msgLock.empty()) << c.method;
        EXPECT_TRUE(a.ch().gameCommandIn.empty()) << c.method;
    }

    // Master messages whose payload does not parse or does not name players
    // of the room: acknowledged (the master stops resending) but not applied.
    std::string idA = std::to_string(a.id()), idB = std::to_string(b.id());
    struct Master {
        const char* command;
        std::string payload;
    } fromMaster[] = {
        {"TURNORDER", "9:9," + idA},
        {"TURNORDER", idA + ":" + idA},
        {"TURNORDER", idA + ":" + idA + "," + idA},
        {"TURNORDER", idA},
        {"PLAYERTURN", "77"},
        {"PLAYERTURN", idB + ":6059"},
        {"PLAYERTURN", ""},
        {"PLAYERTURN", "-" + idB},
        {"MOVE", "6x599"},
        {"TURNOVER", ""},
        {"CHAT", "hi"},
    };
    int id = b.ch().lastMessageID;
    for (const Master& m : fromMaster) {
        b.channel->GameMessage(ann, m.command, m.payload, ++id);
        EXPECT_TRUE(b.ch().gameCommandIn.empty()) << m.command << " " << m.payload;
        EXPECT_FALSE(b.ch().myTurn) << m.payload;
        EXPECT_EQ(b.ch().msgLock, "ReceiptGameMessage");
    }
    b.channel->GameMessage(ann, "PLAYERTURN", idB, ++id);
    EXPECT_EQ(b.take(), std::make_pair(std::string("PLAYERTURN"), idB));
    EXPECT_TRUE(b.ch().myTurn);
}
