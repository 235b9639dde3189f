/*
 * Takes RoomClient through the life of a room on a simulated relay: connecting, creating or
 * joining, starting once full, and breaking up. Each test builds its own OnlineWorld, whose
 * devices share one relay but keep separate states. After a connect or disconnect, frames have to
 * run before the checks, because the relay's answers are handled during frames. The results are
 * read from both the device's room state and its transport, which should agree while connected.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "online_world.h"

using namespace ludo;
using namespace ludo::test;

TEST(RoomClient, FirstCreatesAndWaitsSecondJoinsAndBothStart) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");

    a.client->ConnectAndMakeRoom("");
    w.frames(5);
    EXPECT_TRUE(a.client->transport().inRoom()) << "no open room: an unnamed one is created";
    EXPECT_TRUE(a.room().isMaster);
    EXPECT_EQ(a.room().players, 1);
    EXPECT_FALSE(a.room().gameStarted) << "waits while the room is not full";

    b.client->ConnectAndMakeRoom("");
    w.frames(5);
    EXPECT_EQ(w.relay.rooms().roomCount(), 1u) << "the second player joined the first one's room";
    // Both devices must hold the same list in the same order; only their own id differs.
    for (Device* d : {&a, &b}) {
        EXPECT_TRUE(d->room().gameStarted);
        EXPECT_EQ(d->room().players, 2);
        ASSERT_EQ(d->room().gamePlayers.size(), 2u);
        EXPECT_EQ(d->room().gamePlayers[0].name, "Ann") << "the service's list order";
        EXPECT_EQ(d->room().gamePlayers[1].name, "Bob");
        EXPECT_EQ(d->id(), d->client->transport().localId());
    }
    EXPECT_NE(a.id(), b.id());
    EXPECT_FALSE(b.room().isMaster);
    EXPECT_EQ(b.room().masterID, a.id());

    // The started room is closed: a third player creates a room of its own.
    Device& c = w.add("Cid");
    // Rooms here hold two players, so the first one is full as well as closed, and the count goes
    // up to 2.
    c.client->ConnectAndMakeRoom("");
    w.frames(5);
    EXPECT_EQ(c.room().players, 1);
    EXPECT_TRUE(c.room().isMaster);
    EXPECT_EQ(w.relay.rooms().roomCount(), 2u);
}

TEST(RoomClient, NamedRoomIsCreatedWithTheGivenName) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    a.client->ConnectAndMakeRoom("table-7");
    w.frames(5);
    EXPECT_EQ(a.client->transport().roomName(), "table-7");
    EXPECT_EQ(a.client->myRoomName, "table-7");
}

TEST(RoomClient, EmptyNameGivesGuestWithFourDigits) {
    OnlineWorld w;
    // A fixed seed makes the twenty drawn names repeatable from run to run.
    eng::Random::seed(7);
    for (int i = 0; i < 20; ++i) {
        Device& d = w.add("");
        d.client->ConnectAndMakeRoom("");
        w.frames(2);
        // The display name is read through the session type, so the cast is checked before use.
        // "Guest" plus four digits makes the nine characters; the number runs from 1000 to 9998,
        // and 9999 is not expected.
        auto* session = dynamic_cast<eng::RelaySession*>(&d.client->transport());
        ASSERT_NE(session, nullptr);
        const std::string& name = session->displayName();
        ASSERT_EQ(name.size(), 9u) << name;
        EXPECT_EQ(name.substr(0, 5), "Guest");
        int n = std::stoi(name.substr(5));
        EXPECT_GE(n, 1000);
        EXPECT_LE(n, 9998);
    }
}

TEST(RoomClient, ConnectWhileConnectedOnlyRenamesAndResetsTheTrigger) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    a.client->ConnectAndMakeRoom("");
    w.frames(5);
    ASSERT_TRUE(a.client->transport().inRoom());
    // Copied before the second call, to compare with afterwards. myRoomName then says "other"
    // while the device still sits in the old room, so the two names can differ.
    std::string roomName = a.client->transport().roomName();
    a.room().gameOverTrigger = true;
    a.room().myName = "Anna";
    a.client->ConnectAndMakeRoom("other");
    w.frames(5);
    EXPECT_FALSE(a.room().gameOverTrigger);
    EXPECT_EQ(a.client->myRoomName, "other");
    EXPECT_EQ(a.client->transport().roomName(), roomName) << "no reconnection, no new lobby event";
    EXPECT_EQ(static_cast<eng::RelaySession&>(a.client->transport()).displayName(), "Anna");
}

TEST(RoomClient, OpponentLeavingEndsTheMatchAndResetsThePicture) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");
    w.meet({&a, &b});
    ASSERT_TRUE(a.room().gameStarted);
    int idA = a.id();
    // Lowered by hand, so that a list change reported after B leaves would be noticed.
    a.room().numberOfPlayersChanged = false;

    b.client->disconnectFromService();
    w.frames(3);
    EXPECT_TRUE(a.room().gameOverTrigger);
    EXPECT_FALSE(a.room().numberOfPlayersChanged) << "a lone player ends the match, no list change";
    EXPECT_FALSE(a.client->transport().isConnected()) << "the connection is dropped";
    // Only B asked to disconnect, yet A's state is reset too, because a player left alone drops
    // its own connection.
    for (Device* d : {&a, &b}) {
        EXPECT_FALSE(d->room().gameStarted);
        EXPECT_FALSE(d->room().isMaster);
        EXPECT_EQ(d->room().players, 0);
    }
    EXPECT_EQ(a.id(), idA) << "myID keeps its last value";
    // After a match the list length is no player count: players is 0 while A itself is still
    // listed.
    EXPECT_EQ(a.room().gamePlayers.size(), 1u) << "the list keeps its last value";
}

TEST(RoomClient, StartGameAgainOnlyClosesTheRoomAgain) {
    OnlineWorld w;
    Device& a = w.add("Ann");
    Device& b = w.add("Bob");
    w.meet({&a, &b});
    // Serves as a marker: running the start steps again would lower it.
    a.room().numberOfPlayersChanged = true;
    int id = a.id();
    a.client->startGame();
    EXPECT_TRUE(a.room().numberOfPlayersChanged) << "the start steps do not run twice";
    EXPECT_EQ(a.id(), id);
    // The log is cleared when the world is built, so the count covers this test alone: the start
    // on each device and the repeated call.
    EXPECT_GE(OnlineWorld::logCount(eng::LogLevel::Info, "Room is now locked for additional Players"), 3);
}
