/*
 * Runs several clients against one FakeRelay and checks what each of them is told. What a request
 * causes comes back as events that wait until poll() hands them to the handler, so the tests
 * alternate requests with pollAll() and then read what each Peer recorded. A peer is polled
 * through its connect before it creates or joins a room, and the room's creator is polled before
 * others join by name. Faults and buffer limits are given when the relay is built.
 */
#include "engine/net/fake_relay.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace eng;

namespace {

struct Peer {
    std::unique_ptr<FakeRelayClient> client;
    std::vector<RelayEvent> events;
    explicit Peer(FakeRelay& relay) : client(relay.makeClient()) {
        // The handler captures this, so a Peer has to stay where it was built: after a move,
        // events would still be written to the old object.
        client->setEventHandler([this](const RelayEvent& e) { events.push_back(e); });
    }
    int count(RelayEventType t) const {
        int n = 0;
        for (const auto& e : events) n += e.type == t;
        return n;
    }
    // Reads the first argument of the recorded calls in arrival order. It throws if a call has no
    // arguments or does not start with an int32, so senders put their sequence number first.
    std::vector<int> callValues() const {
        std::vector<int> v;
        for (const auto& e : events)
            if (e.type == RelayEventType::Call) v.push_back(std::get<std::int32_t>(e.args.at(0)));
        return v;
    }
    FakeRelayClient* operator->() { return client.get(); }
};

// Several rounds are needed because a handler may issue a new request during poll(), and one
// peer's poll may cause events for a peer already polled in the same round.
void pollAll(std::initializer_list<Peer*> peers, int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        for (Peer* p : peers) p->client->poll();
}

// The game's room client: join at random, create an unnamed room when that fails.
void autoJoin(Peer& p) {
    // This takes the place of the recording handler set by Peer, so it has to store the events
    // itself or count() would see nothing.
    p.client->setEventHandler([&p](const RelayEvent& e) {
        p.events.push_back(e);
        if (e.type == RelayEventType::JoinedLobby) p.client->joinRandomRoom();
        if (e.type == RelayEventType::JoinRandomFailed) p.client->createRoom("", 2, true, true);
    });
}

}  // namespace

TEST(FakeRelay, TwoPlayersMeetTheWayTheGameJoins) {
    FakeRelay relay;
    Peer a(relay), b(relay);
    autoJoin(a);
    autoJoin(b);
    ASSERT_TRUE(a->connect("ignored", 0, "1.0", "Ann"));
    EXPECT_EQ(a->state(), RelayState::Connecting);
    EXPECT_TRUE(a.events.empty()) << "events wait for poll()";
    pollAll({&a});
    ASSERT_TRUE(a->inRoom());
    std::vector<RelayEventType> order;
    for (const auto& e : a.events) order.push_back(e.type);
    // JoinedLobby makes the handler ask for a random room. None exists yet, so JoinRandomFailed
    // follows and createRoom() produces the last three events.
    EXPECT_EQ(order, (std::vector<RelayEventType>{RelayEventType::JoinedLobby, RelayEventType::RoomListReceived,
                                                  RelayEventType::JoinRandomFailed, RelayEventType::RoomCreated,
                                                  RelayEventType::LeftLobby, RelayEventType::JoinedRoom}));
    EXPECT_TRUE(a->isMaster());

    ASSERT_TRUE(b->connect("", 0, "1.0", "Bob"));
    pollAll({&a, &b});
    ASSERT_TRUE(b->inRoom());
    // Ann's open room holds one of two players, so Bob's random join succeeds and he never has to
    // create one.
    EXPECT_EQ(b.count(RelayEventType::JoinRandomFailed), 0);
    EXPECT_EQ(a.count(RelayEventType::PlayerEntered), 1);
    ASSERT_EQ(a->players().size(), 2u);
    EXPECT_EQ(a->players()[1].name, "Bob");
    EXPECT_EQ(b->players()[0].id, a->localId());
    EXPECT_FALSE(b->isMaster());
    EXPECT_FALSE(a->connect("", 0, "1.0", "again")) << "already connected";
}

TEST(FakeRelay, CallsAreDeliveredInOrderWithoutFaults) {
    FakeRelay relay;
    Peer a(relay), b(relay);
    a->connect("", 0, "1.0", "A");
    b->connect("", 0, "1.0", "B");
    pollAll({&a, &b});
    a->createRoom("r", 2, true, true);
    pollAll({&a, &b});
    b->joinRoom("r");
    pollAll({&a, &b});
    // The creator of the room is its master, so Master addresses peer a alone and 50 calls make 50
    // relayed messages.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(b->call("GameMessageToMaster", {i}, RelayTarget::Master));
    pollAll({&a, &b});
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(a.callValues(), expected);
    EXPECT_EQ(a.events.back().player.id, b->localId());
    EXPECT_EQ(relay.rooms().counters().relayed, 50u);
}

TEST(FakeRelay, SeededLossAndDuplicationAreRepeatableAndCounted) {
    // Builds a new relay and new peers on every call, so the seed is the only thing that differs
    // between runs.
    auto run = [](std::uint32_t seed) {
        FakeRelay relay(FakeRelay::Faults{0.3, 0.2, seed, {}});
        Peer a(relay), b(relay);
        a->connect("", 0, "1.0", "A");
        b->connect("", 0, "1.0", "B");
        pollAll({&a, &b});
        a->createRoom("r", 2, true, true);
        pollAll({&a, &b});
        b->joinRoom("r");
        pollAll({&a, &b});
        for (int i = 0; i < 400; ++i) a->call("m", {i}, RelayTarget::Others);
        pollAll({&a, &b});
        std::vector<int> got = b.callValues();
        // A lost call takes one value away and a duplicated one adds one: 120 lost and 60
        // duplicated would leave 400 - 120 + 60 = 340.
        EXPECT_EQ(got.size(), 400 - relay.callsLost() + relay.callsDuplicated());
        // A loss rate of 0.3 over 400 calls gives about 120, so the bounds leave 40 on either side
        // for chance.
        EXPECT_GT(relay.callsLost(), 80u);
        EXPECT_LT(relay.callsLost(), 160u);
        EXPECT_GT(relay.callsDuplicated(), 30u);
        EXPECT_TRUE(b->inRoom()) << "room traffic is never lost";
        // is_sorted accepts equal neighbours, so 4 4 5 passes while a late copy, as in 4 5 4,
        // fails.
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << "duplicates arrive next to their original";
        return got;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

TEST(FakeRelay, DisconnectAndLostConnectionTellTheOthers) {
    FakeRelay relay;
    Peer a(relay), b(relay), c(relay);
    for (Peer* p : {&a, &b, &c}) p->client->connect("", 0, "1.0", "P");
    pollAll({&a, &b, &c});
    a->createRoom("r", 3, true, true);
    pollAll({&a});
    b->joinRoom("r");
    c->joinRoom("r");
    pollAll({&a, &b, &c});
    ASSERT_EQ(c->players().size(), 3u);

    a->disconnect();
    // The state changes at once, but the Disconnected event still waits for the next poll.
    EXPECT_EQ(a->state(), RelayState::Disconnected);
    pollAll({&a, &b, &c});
    ASSERT_EQ(a.count(RelayEventType::Disconnected), 1);
    EXPECT_EQ(a.events.back().cause, RelayDisconnectCause::Local);
    // Mastership passes to b, who joined before c, and c hears of it through a single
    // MasterChanged.
    EXPECT_TRUE(b->isMaster());
    EXPECT_EQ(c.count(RelayEventType::MasterChanged), 1);

    b->dropConnection();
    pollAll({&a, &b, &c});
    EXPECT_EQ(b.events.back().type, RelayEventType::Disconnected);
    EXPECT_EQ(b.events.back().cause, RelayDisconnectCause::Lost);
    EXPECT_TRUE(c->isMaster());
    ASSERT_EQ(c->players().size(), 1u);
    EXPECT_EQ(relay.rooms().clientCount(), 1u);

    // A client destroyed while connected leaves the relay too.
    c.client.reset();
    // Nobody polls here: destroying the client is enough to remove it, and the room goes with its
    // last player.
    EXPECT_EQ(relay.rooms().clientCount(), 0u);
    EXPECT_EQ(relay.rooms().roomCount(), 0u);
}

TEST(FakeRelay, EventQueueCanBeDrainedWithoutAHandler) {
    FakeRelay relay;
    auto client = relay.makeClient();
    client->connect("", 0, "1.0", "Q");
    client->poll();
    RelayEvent e;
    // With no handler set, poll() leaves the events queued and nextEvent() takes them one at a
    // time, returning false once the queue is empty.
    ASSERT_TRUE(client->nextEvent(e));
    EXPECT_EQ(e.type, RelayEventType::JoinedLobby);
    ASSERT_TRUE(client->nextEvent(e));
    EXPECT_EQ(e.type, RelayEventType::RoomListReceived);
    EXPECT_FALSE(client->nextEvent(e));
    // A handler calling disconnect() mid-batch ends the batch there.
    client->createRoom("x", 2, true, true);
    std::vector<RelayEventType> seen;
    client->setEventHandler([&](const RelayEvent& ev) {
        seen.push_back(ev.type);
        if (ev.type == RelayEventType::RoomCreated) client->disconnect();
    });
    client->poll();
    client->poll();
    // createRoom() would normally go on with LeftLobby and JoinedRoom. Both are dropped by the
    // disconnect, and only its own event follows.
    EXPECT_EQ(seen, (std::vector<RelayEventType>{RelayEventType::RoomCreated, RelayEventType::Disconnected}));
}

TEST(FakeRelay, BufferedCallsAreBoundedPerRoomButStillRelayed) {
    struct Case {
        // At 112 bytes a call, 250 bytes hold two (224) but not a third (336). In the last case
        // ten calls take 1120 bytes and reach neither limit.
        std::size_t maxCalls, maxBytes, kept;
    };
    // Each buffered call below encodes to 12 bytes + its 100-byte text argument.
    for (const Case& c : {Case{3, 1 << 20, 3}, Case{100, 250, 2}, Case{100, 1 << 20, 10}}) {
        RelayRooms::Limits limits;
        limits.maxBufferedCalls = c.maxCalls;
        limits.maxBufferedBytes = c.maxBytes;
        FakeRelay relay(FakeRelay::Faults{}, limits);
        Peer a(relay), b(relay), late(relay);
        a->connect("", 0, "1.0", "A");
        b->connect("", 0, "1.0", "B");
        pollAll({&a, &b});
        a->createRoom("r", 3, true, true);
        pollAll({&a});
        b->joinRoom("r");
        pollAll({&a, &b});
        for (int i = 0; i < 10; ++i) a->call("m", {i, std::string(100, 'x')}, RelayTarget::OthersBuffered);
        late->connect("", 0, "1.0", "L");
        pollAll({&late});
        late->joinRoom("r");
        pollAll({&a, &b, &late});
        EXPECT_EQ(b.callValues().size(), 10u) << "present players get every call";
        std::vector<int> expected;
        // The kept calls are the earliest ones, since a full buffer turns new calls away and does
        // not push old ones out.
        for (std::size_t i = 0; i < c.kept; ++i) expected.push_back(static_cast<int>(i));
        EXPECT_EQ(late.callValues(), expected) << c.maxCalls << "/" << c.maxBytes;
        // Each call that was not kept counts once: 7, 8 and 0 for the three cases.
        EXPECT_EQ(relay.rooms().counters().bufferFull, 10 - c.kept);
    }
}
