// Remote calls through the server: targets, buffering, sender stamping.
#include <gtest/gtest.h>

#include "tests/relay/relay_harness.h"

using eng::RelayArg;
using eng::RelayDelivery;
using eng::RelayEventType;
using eng::RelayTarget;
using relay::test::RawClient;
using relay::test::Recorder;
using relay::test::RelayHarness;
namespace wire = eng::wire;

TEST(RelayCalls, TargetsReachTheRightPlayersWithArgumentsIntact) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    Recorder& c = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    ASSERT_TRUE(h.connect(c, "C"));
    ASSERT_TRUE(h.createRoom(a, "t", 3));
    ASSERT_TRUE(b->joinRoom("t"));
    ASSERT_TRUE(c->joinRoom("t"));
    ASSERT_TRUE(h.pump([&] { return b->inRoom() && c->inRoom(); }));

    std::vector<RelayArg> args = {std::string("MOVE"), std::string("60399"), -7, std::string("")};
    ASSERT_TRUE(b->call("GameMessage", args, RelayTarget::Others));
    ASSERT_TRUE(c->call("GameMessageToMaster", {1}, RelayTarget::Master));
    ASSERT_TRUE(h.pump([&] { return a.calls().size() == 2 && c.calls().size() == 1; }));
    h.settle(20);

    auto toA = a.calls();
    ASSERT_EQ(toA.size(), 2u);
    // Two senders' calls have no order between them (they may reach the
    // server on different hosts): look at them by method.
    if (toA[0].method != "GameMessage") std::swap(toA[0], toA[1]);
    EXPECT_EQ(toA[0].method, "GameMessage");
    EXPECT_EQ(toA[0].args, args);
    EXPECT_EQ(toA[0].player.id, b->localId());
    EXPECT_EQ(toA[0].player.name, "B");
    EXPECT_EQ(toA[1].method, "GameMessageToMaster");
    EXPECT_EQ(toA[1].player.id, c->localId());
    ASSERT_EQ(b.calls().size(), 0u) << "the sender does not hear its own call; Master went to A only";
    ASSERT_EQ(c.calls().size(), 1u);
    EXPECT_EQ(c.calls()[0].method, "GameMessage");

    // The master calling Master reaches itself.
    ASSERT_TRUE(a->call("Self", {}, RelayTarget::Master));
    ASSERT_TRUE(h.pump([&] { return a.calls().size() == 3; }));
    EXPECT_EQ(a.calls()[2].player.id, a->localId());
}

// Two buffered calls are sent with an unbuffered one between them while a is alone. A client that
// joins afterwards must get the two in sending order, without the middle one.
TEST(RelayCalls, BufferedCallsReachALateJoinerInOrder) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& late = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.createRoom(a, "buf", 2));
    ASSERT_TRUE(a->call("GameMessage", {std::string("TURNORDER"), std::string("1:1"), 1}, RelayTarget::OthersBuffered));
    ASSERT_TRUE(a->call("Chat", {std::string("not kept")}, RelayTarget::Others));
    ASSERT_TRUE(a->call("GameMessage", {std::string("PLAYERTURN"), std::string("1"), 2}, RelayTarget::OthersBuffered));
    // The server has to take in all three calls before the joiner arrives; one still under way
    // could reach it live and hide a buffering mistake.
    h.settle(20);

    ASSERT_TRUE(h.connect(late, "L"));
    ASSERT_TRUE(late->joinRoom("buf"));
    // Waiting for at least two, then settling, lets a surplus third call show up in the exact
    // count below.
    ASSERT_TRUE(h.pump([&] { return late.calls().size() >= 2; }));
    h.settle(20);
    auto got = late.calls();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::get<std::string>(got[0].args[0]), "TURNORDER");
    EXPECT_EQ(std::get<std::string>(got[1].args[0]), "PLAYERTURN");
    EXPECT_EQ(got[0].player.id, a->localId());
    // JoinedRoom comes before the buffered calls, so the sender is known by name.
    EXPECT_EQ(got[0].player.name, "A");
}

TEST(RelayCalls, TheServerStampsTheSenderAndCannotBeFooled) {
    RelayHarness h;
    Recorder& victim = h.add();
    ASSERT_TRUE(h.connect(victim, "V"));
    ASSERT_TRUE(h.createRoom(victim, "stamp", 3));

    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    raw.join("Mallory", "stamp");
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return victim->players().size() == 2;
    }));
    int malloryId = victim->players()[1].id;

    // A server-direction "delivered" message claiming to come from the victim
    // is not a client message at all: dropped as malformed.
    raw.send(wire::encode(wire::ServerMessage{wire::Delivered{victim->localId(), "GameMessage", {1}}}));
    // A call with the victim's id tucked into its arguments is stamped with the true sender.
    raw.send(wire::encode(
        wire::ClientMessage{wire::Call{wire::Target::Others, "ReceiptGameMessage", {7, victim->localId()}}}));
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return !victim.calls().empty();
    }));
    h.settle(20);
    auto calls = victim.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ReceiptGameMessage");
    EXPECT_EQ(calls[0].player.id, malloryId);
    EXPECT_EQ(h.server->stats().malformed, 1u);
}

TEST(RelayCalls, MalformedPacketsAreCountedAndTheServerCarriesOn) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "junk"));
    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    std::vector<std::vector<std::uint8_t>> junk = {
        {0x00},
        {0xFF, 0xFF, 0xFF},
        {0x08, 0x00, 0xFF, 0xFF, 'x'},
        {0x01, 0x01, 0x10, 0x00},
    };
    for (const auto& j : junk) raw.send(j);
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return h.server->stats().malformed == junk.size();
    }));
    ASSERT_TRUE(a->call("still", {}, RelayTarget::Others));
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == 1; }));
    EXPECT_TRUE(raw.up) << "malformed packets are dropped, not punished";
}

// A call travels unacknowledged only when its sender chose so, and stays in
// order with the reliable traffic around it; a peer that sends everything
// reliably (an older game) reads both kinds and is read by the others.
TEST(RelayCalls, ACallTravelsOnTheWayItsSenderChoseInOrderWithTheRest) {
    RelayHarness h;
    Recorder& game = h.add();
    ASSERT_TRUE(h.connect(game, "G"));
    ASSERT_TRUE(h.createRoom(game, "ways", 2));
    std::unique_ptr<RawClient> raw = relay::test::joinRaw(h, game, "R", "ways");
    ASSERT_NE(raw, nullptr);
    std::size_t before = raw->received.size();  // the room as it was joined

    struct Case {
        const char* method;
        RelayTarget target;
        RelayDelivery delivery;
        bool arrivesReliably;
    };
    const Case cases[] = {
        {"GameMessage", RelayTarget::Others, RelayDelivery::ConfirmedByGame, false},
        {"ChatMessage", RelayTarget::Others, RelayDelivery::Reliable, true},
        {"ConfirmFromMaster", RelayTarget::Others, RelayDelivery::ConfirmedByGame, false},
        // The server keeps a buffered call for later joiners: never unacknowledged.
        {"GameMessage", RelayTarget::OthersBuffered, RelayDelivery::ConfirmedByGame, true},
        {"ChatMessage", RelayTarget::Others, RelayDelivery::Reliable, true},
        {"GameMessage", RelayTarget::Others, RelayDelivery::ConfirmedByGame, false},
    };
    for (const Case& c : cases) ASSERT_TRUE(game->call(c.method, {std::string(c.method)}, c.target, c.delivery));
    const std::size_t n = std::size(cases);
    ASSERT_TRUE(h.pump([&] {
        raw->poll();
        return raw->received.size() >= before + n;
    }));
    h.settle(20);
    raw->poll();
    ASSERT_EQ(raw->received.size(), before + n) << "each call once";
    for (std::size_t i = 0; i < n; ++i) {
        const auto& bytes = raw->received[before + i];
        auto m = wire::decodeServer(bytes.data(), bytes.size());
        ASSERT_TRUE(m && std::holds_alternative<wire::Delivered>(*m)) << "call " << i;
        const auto& d = std::get<wire::Delivered>(*m);
        EXPECT_EQ(d.method, cases[i].method) << "call " << i << " in the order sent";
        EXPECT_EQ(raw->arrivedReliably[before + i], cases[i].arrivesReliably) << "call " << i << " " << d.method;
    }

    // The other way: a raw peer's unacknowledged call reaches the game, and
    // so does a reliable one, in order.
    raw->call("ReceiptGameMessage", {1, 2}, wire::Target::Master, wire::Delivery::ConfirmedByGame);
    raw->call("ChatMessage", {std::string("hi")}, wire::Target::Others, wire::Delivery::Reliable);
    ASSERT_TRUE(h.pump([&] {
        raw->poll();
        return game.calls().size() == 2;
    }));
    EXPECT_EQ(game.calls()[0].method, "ReceiptGameMessage");
    EXPECT_EQ(game.calls()[1].method, "ChatMessage");
    EXPECT_EQ(h.server->stats().relayed, n + 2);
}
