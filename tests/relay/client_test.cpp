// RelayClient's connection life cycle against the real server.
#include <gtest/gtest.h>

#include "tests/relay/relay_harness.h"

using eng::RelayDisconnectCause;
using eng::RelayEventType;
using relay::test::Recorder;
using relay::test::RelayHarness;

TEST(RelayClient, UnreachableServerGivesConnectFailedThenDisconnected) {
    // Declared outside the block because the number must outlive the probe, which has to be gone
    // before the client tries its port.
    std::uint16_t unused;
    {
        RelayHarness probe;  // bind a free port, then give it back
        unused = probe.server->port();
    }
    RelayHarness h;
    Recorder& r = h.add();
    // 200 ms is far below the 3000 ms bound of the pump, so the attempt gives up well before the
    // wait does.
    r->setConnectTimeout(200);
    ASSERT_TRUE(r->connect("127.0.0.1", unused, "1.0", "Nobody"));
    EXPECT_FALSE(r->connect("127.0.0.1", unused, "1.0", "Twice")) << "already connecting";
    ASSERT_TRUE(h.pump([&] { return r.has(RelayEventType::Disconnected); }, 3000));
    // Exactly two events, the failure and then the disconnect; the refused second connect() adds
    // none.
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].type, RelayEventType::ConnectFailed);
    EXPECT_EQ(r.events[1].cause, RelayDisconnectCause::ConnectFailed);
    EXPECT_EQ(r->state(), eng::RelayState::Disconnected);
    // And the client can try again, this time somewhere that answers.
    ASSERT_TRUE(h.connect(r, "Again"));
}

TEST(RelayClient, ServerShutdownAndReconnect) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "bye"));
    h.server->stop();
    ASSERT_TRUE(h.pump([&] { return a.has(RelayEventType::Disconnected) && b.has(RelayEventType::Disconnected); }));
    EXPECT_EQ(a.events.back().cause, RelayDisconnectCause::Server);
    EXPECT_EQ(a.events.back().code, static_cast<std::uint32_t>(eng::wire::DisconnectReason::Shutdown));
    // The session state is cleared with the connection: no room, no players, no master role, and
    // local id 0, which no seated player has since room ids are positive.
    EXPECT_FALSE(a->inRoom());
    EXPECT_TRUE(a->players().empty());
    EXPECT_EQ(a->localId(), 0);
    EXPECT_FALSE(a->isMaster());
}

TEST(RelayClient, DisconnectIsImmediateAndDiscardsPendingEvents) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "now"));
    b->call("late", {}, eng::RelayTarget::Others);
    h.server->step(5);  // the call is on its way to a
    // Stepping the server alone leaves a unpolled, so its handler has not seen the call yet. The
    // count may then grow by one, the Disconnected event, even though the pump below goes on
    // polling a.
    std::size_t before = a.events.size();
    a->disconnect();
    EXPECT_EQ(a->state(), eng::RelayState::Disconnected);
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::PlayerLeft); }));
    ASSERT_EQ(a.events.size(), before + 1);
    EXPECT_EQ(a.events.back().type, RelayEventType::Disconnected);
    EXPECT_EQ(a.events.back().cause, RelayDisconnectCause::Local);
    EXPECT_TRUE(b->isMaster()) << "the server learns of the goodbye at once";
}
