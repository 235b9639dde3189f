// Lobby and room behaviour of the server, seen by RelayClients over ENet.
#include <gtest/gtest.h>

#include "tests/relay/relay_harness.h"

using eng::RelayEventType;
using relay::test::Recorder;
using relay::test::RelayHarness;

TEST(RelayRooms, FirstPlayerCreatesUnnamedRoomAndSecondJoinsItAtRandom) {
    RelayHarness h;
    ASSERT_TRUE(h.started);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(a, "Ann"));
    ASSERT_TRUE(h.connect(b, "Bob"));
    // connect() waits only until the client is in the lobby, so both events must have been
    // recorded by then.
    EXPECT_TRUE(a.has(RelayEventType::JoinedLobby));
    EXPECT_TRUE(a.has(RelayEventType::RoomListReceived));

    // Nothing to join yet: the way the game's room client falls back to creating.
    ASSERT_TRUE(a->joinRandomRoom());
    ASSERT_TRUE(h.pump([&] { return a.has(RelayEventType::JoinRandomFailed); }));
    // Reading the last event works because nothing else is expected to reach this client after the
    // failure.
    EXPECT_EQ(a.events.back().reason, eng::wire::FailReason::NoOpenRoom);
    // An empty name leaves the naming to the server; the check on roomName() below shows that it
    // chose one.
    ASSERT_TRUE(h.createRoom(a, "", 2));
    EXPECT_TRUE(a.has(RelayEventType::RoomCreated));
    EXPECT_FALSE(a->roomName().empty());
    EXPECT_TRUE(a->isMaster());

    // b sends nothing here: the room has to reach its list by the server's own update.
    ASSERT_TRUE(h.pump([&] { return !b->rooms().empty(); }));  // the lobby list shows it
    EXPECT_EQ(b->rooms()[0].name, a->roomName());
    EXPECT_EQ(b->rooms()[0].players, 1);

    ASSERT_TRUE(b->joinRandomRoom());
    // Waits for both sides, since b can be in the room before a has heard of it, and a's player
    // list is compared below.
    ASSERT_TRUE(h.pump([&] { return b->inRoom() && a.has(RelayEventType::PlayerEntered); }));
    EXPECT_EQ(b->roomName(), a->roomName());
    EXPECT_FALSE(b->isMaster());

    // Both see the same list in join order, ids positive and distinct.
    auto pa = a->players();
    auto pb = b->players();
    // The sizes are asserted, not just expected, because the lines below index both lists.
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_EQ(pa[0].id, pb[0].id);
    EXPECT_EQ(pa[1].id, pb[1].id);
    EXPECT_GT(pa[0].id, 0);
    EXPECT_NE(pa[0].id, pa[1].id);
    EXPECT_EQ(pa[0].name, "Ann");
    EXPECT_EQ(pa[1].name, "Bob");
    EXPECT_TRUE(pa[0].isMaster && pa[0].isLocal);
    EXPECT_TRUE(pb[1].isLocal && !pb[1].isMaster);
    EXPECT_EQ(a->localId(), pa[0].id);
    EXPECT_EQ(b->localId(), pb[1].id);
}

TEST(RelayRooms, JoinByNameAndItsRefusals) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    Recorder& c = h.add();
    // a and b take both seats of "table", which is what makes the Full refusal below possible.
    ASSERT_TRUE(h.pair(a, b, "table"));
    ASSERT_TRUE(h.connect(c, "Cid"));

    const std::pair<const char*, eng::wire::FailReason> refusals[] = {
        {"nowhere", eng::wire::FailReason::NotFound},
        {"table", eng::wire::FailReason::Full},
    };
    for (const auto& [room, expected] : refusals) {
        // The events pile up over the loop, so has() would already be true in the second pass; a
        // rise in the count marks the new refusal.
        int failures = c.count(RelayEventType::JoinFailed);
        ASSERT_TRUE(c->joinRoom(room));
        ASSERT_TRUE(h.pump([&] { return c.count(RelayEventType::JoinFailed) > failures; })) << room;
        EXPECT_EQ(c.events.back().reason, expected) << room;
        // A refused join leaves the client in the lobby, from where the next request is allowed.
        EXPECT_TRUE(c->inLobby());
    }

    // A closed room with a free seat refuses too, and is skipped by join random.
    ASSERT_TRUE(b->leaveRoom());
    // Waits for a's list to shrink too, so that the seat is known to be free and the next refusal
    // can only come from the closing.
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::LeftRoom) && a->players().size() == 1; }));
    EXPECT_TRUE(b->inLobby());
    ASSERT_TRUE(a->setRoomOpen(false));
    // The closing and c's join travel on different connections; without the pause the join could
    // arrive first and succeed.
    h.settle(20);
    ASSERT_TRUE(c->joinRoom("table"));
    // Two refusals came from the loop, so this one is the third.
    ASSERT_TRUE(h.pump([&] { return c.count(RelayEventType::JoinFailed) == 3; }));
    EXPECT_EQ(c.events.back().reason, eng::wire::FailReason::Closed);
    ASSERT_TRUE(c->joinRandomRoom());
    // The only room has a free seat but is closed, so the random join finds nothing.
    ASSERT_TRUE(h.pump([&] { return c.has(RelayEventType::JoinRandomFailed); }));

    // Creating under a taken name fails; requests outside their state are refused locally.
    ASSERT_TRUE(c->createRoom("table", 2, true, true));
    ASSERT_TRUE(h.pump([&] { return c.has(RelayEventType::CreateFailed); }));
    EXPECT_EQ(c.events.back().reason, eng::wire::FailReason::NameTaken);
    // c is in the lobby, so it can neither leave a room nor call into one; a is in a room, so it
    // cannot ask for another. Each call returns false at once, with no pump needed.
    EXPECT_FALSE(c->leaveRoom());
    EXPECT_FALSE(a->joinRandomRoom());
    EXPECT_FALSE(c->call("m", {}, eng::RelayTarget::Others));
}

TEST(RelayRooms, OnlyClientsOfTheSameVersionMeet) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(a, "Old", "1.0"));
    ASSERT_TRUE(h.connect(b, "New", "2.0"));
    ASSERT_TRUE(h.createRoom(a, "table", 2));

    // The room is open, visible and has a free seat, so only the version can keep b out of it.
    ASSERT_TRUE(b->joinRandomRoom());
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::JoinRandomFailed); }));
    ASSERT_TRUE(b->joinRoom("table"));
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::JoinFailed); }));
    EXPECT_EQ(b.events.back().reason, eng::wire::FailReason::NotFound);
    EXPECT_TRUE(b->rooms().empty());
    // The same name is free in the other version.
    ASSERT_TRUE(h.createRoom(b, "table", 2));
    // The total counts rooms of both versions, so the two named "table" are separate rooms.
    EXPECT_EQ(h.server->stats().rooms, 2u);
}

TEST(RelayRooms, TwoClientsRacingForTheLastSeatNeverOverfillTheRoom) {
    RelayHarness h;
    for (int round = 0; round < 5; ++round) {
        // Destroys the last round's clients, while the server lives on through all five rounds.
        // The room name carries the round number so that the count below cannot pick up an older
        // room.
        h.recorders.clear();
        Recorder& owner = h.add();
        Recorder& x = h.add();
        Recorder& y = h.add();
        std::string room = "race-" + std::to_string(round);
        ASSERT_TRUE(h.connect(owner, "O"));
        ASSERT_TRUE(h.connect(x, "X"));
        ASSERT_TRUE(h.connect(y, "Y"));
        ASSERT_TRUE(h.createRoom(owner, room, 2));
        // Both requests leave before the server sees either.
        if (round % 2 == 0) {
            // Rounds 0, 2 and 4 join by name with x asking first; rounds 1 and 3 join at random
            // with y asking first, so both the path and the order vary.
            ASSERT_TRUE(x->joinRoom(room));
            ASSERT_TRUE(y->joinRoom(room));
        } else {
            ASSERT_TRUE(y->joinRandomRoom());
            ASSERT_TRUE(x->joinRandomRoom());
        }
        // Each racer is settled once it is in a room or has been refused by either kind of join;
        // the wait ends only when both are.
        ASSERT_TRUE(h.pump([&] {
            int settled = 0;
            for (Recorder* r : {&x, &y})
                settled +=
                    (*r)->inRoom() || r->has(RelayEventType::JoinFailed) || r->has(RelayEventType::JoinRandomFailed);
            return settled == 2;
        }));
        // Unequal means one in and one out; both in or both out fails.
        EXPECT_NE(x->inRoom(), y->inRoom()) << "exactly one of the two gets the seat";
        EXPECT_EQ(h.server->rooms().playerCount("1.0", room), 2);
        EXPECT_TRUE(h.server->rooms().consistent());
        // Gives the owner time to hear of the newcomer, and of a wrongly admitted third player if
        // there were one.
        h.settle(10);
        EXPECT_EQ(owner->players().size(), 2u);
    }
}

TEST(RelayRooms, MasterLeavingHandsOverToTheNextPlayer) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    Recorder& c = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    ASSERT_TRUE(h.connect(c, "C"));
    ASSERT_TRUE(h.createRoom(a, "three", 3));
    ASSERT_TRUE(b->joinRoom("three"));
    // b has to be in before c asks, so that b is next in join order and the expected heir.
    ASSERT_TRUE(h.pump([&] { return b->inRoom(); }));
    ASSERT_TRUE(c->joinRoom("three"));
    ASSERT_TRUE(h.pump([&] { return c->inRoom() && a->players().size() == 3; }));
    // The ids are taken while a is still in the room, to be compared with the events that follow
    // its departure.
    int aId = a->localId();
    int bId = b->localId();

    a->disconnect();
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::PlayerLeft) && c.has(RelayEventType::PlayerLeft); }));
    EXPECT_TRUE(b->isMaster());
    EXPECT_FALSE(c->isMaster());
    for (Recorder* r : {&b, &c}) {
        // The master change is told first, with the list already without the leaver.
        auto it = std::find_if(r->events.begin(), r->events.end(),
                               [](const eng::RelayEvent& e) { return e.type == RelayEventType::MasterChanged; });
        // Asserted before the iterator is read, since a missing event would leave it at the end.
        ASSERT_NE(it, r->events.end());
        EXPECT_EQ(it->player.id, bId);
        EXPECT_EQ(std::next(it)->type, RelayEventType::PlayerLeft);
        EXPECT_EQ(std::next(it)->player.id, aId);
        EXPECT_EQ((*r)->players().size(), 2u);
    }
    EXPECT_TRUE(a.has(RelayEventType::Disconnected));
    EXPECT_EQ(a.events.back().cause, eng::RelayDisconnectCause::Local);

    // A player who was not master leaving changes nothing about the master.
    int masterEvents = b.count(RelayEventType::MasterChanged);
    c->leaveRoom();
    ASSERT_TRUE(h.pump([&] { return b->players().size() == 1; }));
    // The first handover is already among b's events, so the count is compared with the one taken
    // before c left.
    EXPECT_EQ(b.count(RelayEventType::MasterChanged), masterEvents);
    EXPECT_TRUE(b->isMaster());
}

TEST(RelayRooms, RoomIsRemovedWhenEmptyAndLimitOnRoomsHolds) {
    relay::ServerConfig config;
    // One room for the whole server, so the second creation must fail although its name is free.
    config.maxRooms = 1;
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    ASSERT_TRUE(h.createRoom(a, "one", 2));
    ASSERT_TRUE(b->createRoom("two", 2, true, true));
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::CreateFailed); }));
    EXPECT_EQ(b.events.back().reason, eng::wire::FailReason::TooManyRooms);

    ASSERT_TRUE(a->leaveRoom());
    ASSERT_TRUE(h.pump([&] { return a->inLobby(); }));
    // a was the room's only player, so its leaving removes the room and frees the single place for
    // b's second attempt.
    EXPECT_EQ(h.server->stats().rooms, 0u);
    ASSERT_TRUE(h.createRoom(b, "two", 2));
}

TEST(RelayRooms, RenameReachesTheOtherPlayers) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "names"));
    // No one else in the room has this name, so it is shown without a suffix. a created the room
    // and so stands at index 0 in both lists.
    a->setDisplayName("Guest4242");
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::PlayerRenamed); }));
    EXPECT_EQ(b->players()[0].name, "Guest4242");
    EXPECT_EQ(a->players()[0].name, "Guest4242");
}
