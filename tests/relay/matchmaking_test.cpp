// Players who press "Play online" together: a random join that fails and the
// nameless room created right after it are one step of the matchmaking, so
// nobody waits alone in a room while another waits in a second one.
#include <gtest/gtest.h>

#include <map>

#include "tests/relay/relay_harness.h"

using eng::RelayEventType;
using relay::test::Recorder;
using relay::test::RelayHarness;

namespace {

// Does what the game's room client does: a random join, and a nameless open
// room of two when that fails.
void actLikeTheGame(Recorder& r) {
    eng::RelayClient* client = r.client.get();
    client->setEventHandler([&r, client](const eng::RelayEvent& e) {
        r.events.push_back(e);
        if (e.type == RelayEventType::JoinRandomFailed) client->createRoom("", 2, true, true);
    });
}

}  // namespace

TEST(RelayMatchmaking, PlayersPressingTogetherAreSeatedTwoByTwo) {
    for (int players : {2, 3, 10}) {
        SCOPED_TRACE(players);
        RelayHarness h;
        std::vector<Recorder*> all;
        for (int i = 0; i < players; ++i) {
            Recorder& r = h.add();
            ASSERT_TRUE(h.connect(r, "P" + std::to_string(i)));
            actLikeTheGame(r);
            all.push_back(&r);
        }
        // Every request leaves before the server sees any of them.
        for (Recorder* r : all) ASSERT_TRUE((*r)->joinRandomRoom());
        for (Recorder* r : all) (*r)->poll();
        ASSERT_TRUE(h.pump([&] {
            for (Recorder* r : all)
                if (!(*r)->inRoom()) return false;
            return true;
        }));
        h.settle(30);
        std::map<std::string, int> seated;
        for (Recorder* r : all) ++seated[(*r)->roomName()];
        int alone = 0;
        for (const auto& [room, n] : seated) {
            EXPECT_LE(n, 2) << room;
            alone += n == 1 ? 1 : 0;
        }
        EXPECT_EQ(alone, players % 2) << "only an odd player out waits alone";
        EXPECT_EQ(static_cast<int>(seated.size()), (players + 1) / 2);
        for (Recorder* r : all) {
            EXPECT_EQ(r->count(RelayEventType::JoinedRoom), 1);
            EXPECT_EQ(r->count(RelayEventType::CreateFailed), 0);
        }
        EXPECT_TRUE(h.server->rooms().consistent());
    }
}

TEST(RelayMatchmaking, RandomJoinersNeverEnterHiddenOrClosedRooms) {
    RelayHarness h;
    Recorder& hidden = h.add();
    Recorder& closed = h.add();
    Recorder& seeker = h.add();
    ASSERT_TRUE(h.connect(hidden, "H"));
    ASSERT_TRUE(h.connect(closed, "C"));
    ASSERT_TRUE(h.connect(seeker, "S"));
    ASSERT_TRUE(hidden->createRoom("FRIEND", 2, true, false));
    ASSERT_TRUE(closed->createRoom("shut", 2, false, true));
    ASSERT_TRUE(h.pump([&] { return hidden->inRoom() && closed->inRoom(); }));
    actLikeTheGame(seeker);
    ASSERT_TRUE(seeker->joinRandomRoom());
    ASSERT_TRUE(h.pump([&] { return seeker->inRoom(); }));
    EXPECT_TRUE(seeker.has(RelayEventType::RoomCreated)) << "a room of its own, not a friend's";
    EXPECT_NE(seeker->roomName(), "FRIEND");
    EXPECT_NE(seeker->roomName(), "shut");
    EXPECT_EQ(h.server->rooms().playerCount("1.0", "FRIEND"), 1);
}
