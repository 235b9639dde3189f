// The lobby's room lists and the rights in a room: lists carry only what
// changed and go only to clients that asked; only the master opens or closes
// its room; names are unique in a room.
#include <gtest/gtest.h>

#include "tests/relay/relay_harness.h"

using eng::RelayEventType;
using relay::test::RawClient;
using relay::test::Recorder;
using relay::test::RelayHarness;
namespace wire = eng::wire;

namespace {
// Adds up the encoded sizes of the packets that decode as a full list or a list change; other
// messages, and packets that do not decode, count as nothing. Passing an earlier received.size()
// as `from` measures only what came after that moment.
std::size_t listBytes(const RawClient& r, std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t i = from; i < r.received.size(); ++i) {
        auto m = wire::decodeServer(r.received[i]);
        if (m && (std::holds_alternative<wire::RoomList>(*m) || std::holds_alternative<wire::RoomListChanged>(*m)))
            n += r.received[i].size();
    }
    return n;
}
}  // namespace

TEST(RelayLobby, ARoomTogglingQuicklyCostsTheLobbyOnlyItsOwnChanges) {
    RelayHarness h;
    // Thirty listed rooms that do not change.
    for (int i = 0; i < 30; ++i) {
        Recorder& r = h.add();
        ASSERT_TRUE(h.connect(r, "Q" + std::to_string(i)));
        ASSERT_TRUE(h.createRoom(r, "quiet-" + std::to_string(i), 2));
    }
    Recorder& toggler = h.add();
    ASSERT_TRUE(h.connect(toggler, "T"));
    ASSERT_TRUE(h.createRoom(toggler, "toggle", 2));
    // Raw clients keep each packet's bytes, which the size bounds below need. The harness polls
    // only its own recorders, so every predicate here has to poll both of these, or they would
    // never connect or receive.
    RawClient watcher(h.server->port());
    RawClient deaf(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        watcher.poll();
        deaf.poll();
        return watcher.up && deaf.up;
    }));
    watcher.hello("W");
    // The false is the roomList flag of the hello; the watcher leaves it at its default, true.
    deaf.hello("D", false);
    ASSERT_TRUE(h.pump([&] {
        watcher.poll();
        deaf.poll();
        return listBytes(watcher) > 0;
    }));
    EXPECT_GT(listBytes(watcher), 30u * 10) << "the first list holds every room";
    // The predicate never holds, so pump() runs its full time and returns false, which is expected
    // and not asserted.
    h.pump(
        [&] {
            watcher.poll();
            deaf.poll();
            return false;
        },
        300);  // the creations' own changes
    std::size_t first = watcher.received.size();

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        // Even rounds close the room and odd ones open it: i = 0 closes, i = 99 opens.
        ASSERT_TRUE(toggler->setRoomOpen(i % 2 == 1));  // ends open
        h.pump(
            [&] {
                watcher.poll();
                deaf.poll();
                return false;
            },
            5);
    }
    // The bound uses measured time, because a 5 ms pump can overrun and the 100 rounds may take
    // well over 500 ms.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    h.pump(
        [&] {
            watcher.poll();
            deaf.poll();
            return false;
        },
        400);
    // One short change per 250 ms flush at most, never the whole list again.
    std::size_t flushes = static_cast<std::size_t>(seconds / 0.25) + 3;
    std::size_t perChange =
        wire::encode(wire::ServerMessage{wire::RoomListChanged{{wire::RoomInfo{"toggle", 1, 2, true}}, {}}}).size();
    // With 0.6 s measured, 0.6 / 0.25 is cut to 2, and 3 more make 5 changes' worth of bytes. The
    // extra 3 leave room for the cut-off fraction and for the 400 ms pump after the clock was
    // read.
    EXPECT_LE(listBytes(watcher, first), flushes * perChange) << seconds;
    // Without this check a server that sent no changes at all would pass the upper bound.
    EXPECT_GT(listBytes(watcher, first), 0u) << "the change reached the lobby";
    EXPECT_EQ(listBytes(deaf), 0u) << "a client that did not ask gets no list";
}

TEST(RelayLobby, ListChangesKeepTheClientsPictureRight) {
    RelayHarness h;
    Recorder& watcher = h.add();
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(watcher, "W"));
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    // Each room holds only its creator, so b leaving below empties "two" and takes it off the
    // list, while closing "one" changes an entry that stays.
    ASSERT_TRUE(h.createRoom(a, "one", 2));
    ASSERT_TRUE(h.createRoom(b, "two", 2));
    ASSERT_TRUE(h.pump([&] { return watcher->rooms().size() == 2; }));
    ASSERT_TRUE(a->setRoomOpen(false));
    ASSERT_TRUE(b->leaveRoom());
    ASSERT_TRUE(h.pump([&] {
        auto rooms = watcher->rooms();
        // The size is tested first, so rooms[0] is never read from an empty list.
        return rooms.size() == 1 && !rooms[0].open;
    }));
    EXPECT_EQ(watcher->rooms()[0].name, "one");
    EXPECT_TRUE(watcher.has(RelayEventType::RoomListUpdated));
}

TEST(RelayLobby, OnlyTheMasterOpensOrClosesItsRoom) {
    RelayHarness h;
    Recorder& master = h.add();
    Recorder& guest = h.add();
    Recorder& late = h.add();
    ASSERT_TRUE(h.pair(master, guest, "rights"));
    ASSERT_TRUE(h.connect(late, "L"));
    // Raised to three seats by a room of three instead: make one.
    ASSERT_TRUE(master->leaveRoom());
    ASSERT_TRUE(guest->leaveRoom());
    ASSERT_TRUE(h.pump([&] { return master->inLobby() && guest->inLobby(); }));
    // The room needs a free seat when the late player tries it: the two-seat room from pair()
    // would be full, and a refusal could not be put down to the room being closed.
    ASSERT_TRUE(h.createRoom(master, "three", 3));
    ASSERT_TRUE(guest->joinRoom("three"));
    ASSERT_TRUE(h.pump([&] { return guest->inRoom(); }));
    ASSERT_TRUE(master->setRoomOpen(false));
    // Master and guest use separate connections with no order between them; the pause lets the
    // closing arrive before the guest's request.
    h.settle(20);
    // The guest's client accepts the call and returns true, so the refusal has to come from the
    // server.
    ASSERT_TRUE(guest->setRoomOpen(true));  // not its room to open
    h.settle(20);
    ASSERT_TRUE(late->joinRoom("three"));
    ASSERT_TRUE(h.pump([&] { return late.has(RelayEventType::JoinFailed); }));
    // Closed shows that the guest's request did not reopen the room.
    EXPECT_EQ(late.events.back().reason, wire::FailReason::Closed);
    EXPECT_GE(h.server->stats().ignored, 1u);
}

TEST(RelayLobby, NamesAreUniqueInARoom) {
    RelayHarness h;
    // The suffix " (2)" takes 4 characters, so the expected name keeps 60 of the 64 and the result
    // is 64 long again.
    std::string longName(64, 'n');
    struct Case {
        std::string asked;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{"Guest", {"Guest", "Guest (2)", "Guest (3)"}},
                          Case{longName, {longName, std::string(60, 'n') + " (2)", std::string(60, 'n') + " (3)"}}}) {
        std::vector<Recorder*> players;
        // Gives "names-5" and "names-64". The first three players are still in their room during
        // the second case, so it needs another name.
        std::string room = "names-" + std::to_string(c.asked.size());
        for (int i = 0; i < 3; ++i) {
            Recorder& r = h.add();
            ASSERT_TRUE(h.connect(r, c.asked));
            if (i == 0) ASSERT_TRUE(h.createRoom(r, room, 3));
            else ASSERT_TRUE(r->joinRoom(room));
            // Waiting for each player before adding the next fixes the join order, and with it who
            // gets which suffix.
            ASSERT_TRUE(h.pump([&] { return r->inRoom(); }));
            players.push_back(&r);
        }
        ASSERT_TRUE(h.pump([&] { return (*players[0])->players().size() == 3; }));
        for (Recorder* p : players) {
            std::vector<std::string> names;
            for (const auto& pl : (*p)->players()) names.push_back(pl.name);
            EXPECT_EQ(names, c.shown);
        }
    }
    // A rename to a taken name gets a suffix too, and the renamed player hears it.
    Recorder& x = h.add();
    Recorder& y = h.add();
    ASSERT_TRUE(h.pair(x, y, "rename"));
    // pair() named x "A" and y "B", so this asks for the name x already holds.
    y->setDisplayName("A");
    ASSERT_TRUE(h.pump([&] { return y.has(RelayEventType::PlayerRenamed) && x.has(RelayEventType::PlayerRenamed); }));
    EXPECT_EQ(x->players()[1].name, "A (2)");
    EXPECT_EQ(y->players()[1].name, "A (2)");
}
