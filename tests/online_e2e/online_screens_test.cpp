// What the players see around an online match: the waiting screen, their
// names and colours, playing with a friend by code, and an opponent that
// vanishes without a word.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

const json* label(const json& s, const std::string& text) {
    for (const json& l : s["labels"])
        if (l["text"] == text) return &l;
    return nullptr;
}

// Main menu -> PLAY -> the given mode button, then a few frames.
// Play with a friend asks for the room's size first (a room of two here).
void choose(DriverProcess& d, const std::string& mode) {
    d.ok("press PLAY");
    d.ok("frames 5");
    d.ok("press " + mode);
    d.ok("frames 10");
    if (mode == "PLAYFRIEND") {
        d.ok("press FRIEND_SIZE_2");
        d.ok("frames 10");
    }
}

}  // namespace

TEST(OnlineScreens, TheWaitingScreenIsAPanelOverAnEmptyBoard) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 90);
    DriverProcess& d = pair.device(0);
    d.ok("set brikkePos.5 20");  // a chip the last match left on the board
    choose(d, "PLAYONLINE");
    ASSERT_TRUE(d.untilNetwork("room.players == 1", 30));
    d.ok("frames 2");
    json s = d.state();
    const json* waiting = label(s, "ONLINE_WAITING");
    ASSERT_NE(waiting, nullptr) << s["labels"].dump();
    EXPECT_EQ((*waiting)["style"], "RoomPanelText0") << "white on the dark panel";
    EXPECT_NE(label(s, "ONLINE_ROOM_STATUS"), nullptr) << s["labels"].dump();
    for (int c = 0; c < 16; ++c) EXPECT_EQ(s["brikkePos"][c], 0) << "chip " << c;
}

TEST(OnlineScreens, PlayersAreGuestsByDefaultAndEachSeesItsColour) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 94);
    ASSERT_TRUE(pair.startMatch(0));
    json a = pair.last(0), b = pair.last(1);
    std::string blue = a["GCPlayerAlias"][1], green = a["GCPlayerAlias"][3];
    EXPECT_EQ(blue.rfind("Guest", 0), 0u) << blue;
    EXPECT_EQ(green.rfind("Guest", 0), 0u) << green;
    EXPECT_NE(blue, green) << "two guests are told apart";
    EXPECT_EQ(b["GCPlayerAlias"], a["GCPlayerAlias"]);
    // Each device shows its own colour (the texts are their keys here).
    pair.step(2);
    for (int i = 0; i < 2; ++i) {
        json s = pair.device(i).state();
        EXPECT_NE(label(s, "ONLINE_YOU"), nullptr) << "device " << i << ": " << s["labels"].dump();
    }
    // A name the player stored is used as it stands (PLAY reads the stored
    // names, so it is set after PLAY, as the players menu would).
    RelayProcess relay2;
    OnlineRig named(relay2.address(), 96);
    for (int i = 0; i < 2; ++i) {
        DriverProcess& d = named.device(i);
        d.ok("press PLAY");
        d.ok("frames 5");
        if (i == 0) d.ok("set playerName.1 \"Ann\"");
        d.ok("press PLAYONLINE");
        if (i == 0) {
            ASSERT_TRUE(d.untilNetwork("room.players == 1", 30));
        }
    }
    ASSERT_TRUE(named.stepUntil(
        [](const json& x, const json& y) { return x["gameStatus"] == 101 && y["gameStatus"] == 101; }, 20));
    EXPECT_EQ(named.last(1)["GCPlayerAlias"][1], "Ann");
    EXPECT_EQ(named.last(1)["GCPlayerAlias"][3].get<std::string>().rfind("Guest", 0), 0u);
}

TEST(OnlineScreens, FriendsMeetByCodeAndAWrongCodeSaysSo) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 100);
    DriverProcess& host = pair.device(0);
    // The size comes first; nothing connects and no code is made before it.
    host.ok("press PLAY");
    host.ok("frames 5");
    host.ok("press PLAYFRIEND");
    host.ok("frames 30");
    json asked = host.state();
    EXPECT_NE(label(asked, "FRIEND_SIZE_TITLE"), nullptr) << asked["labels"].dump();
    for (const char* size : {"FRIEND_SIZE_2", "FRIEND_SIZE_3", "FRIEND_SIZE_4"})
        EXPECT_NE(findButton(asked, size), nullptr) << size;
    EXPECT_EQ(asked["room"]["friendCode"], "");
    EXPECT_EQ(asked["room"]["players"], 0);
    EXPECT_EQ(asked["gameStatus"], 7);
    host.ok("press FRIEND_SIZE_2");
    host.ok("frames 10");
    ASSERT_TRUE(host.untilNetwork("room.players == 1", 30));
    json h = host.state();
    std::string code = h["room"]["friendCode"];
    ASSERT_EQ(code.size(), 6u);
    for (char c : code)
        EXPECT_EQ(std::string("ABCDEFGHJKMNPQRSTUVWXYZ23456789").find(c) != std::string::npos, true) << code;
    EXPECT_NE(label(h, code), nullptr) << "the code is on the waiting screen: " << h["labels"].dump();
    EXPECT_NE(label(h, "FRIEND_SHARE"), nullptr);
    EXPECT_NE(label(h, "FRIEND_ROOM_SIZE"), nullptr) << "the room's size";
    EXPECT_EQ(h["room"]["maxPlayers"], 2);
    EXPECT_EQ(h["clipboard"], code) << "the code is offered on the clipboard too";

    // The friend makes a room of its own first, then types a wrong code ...
    DriverProcess& guest = pair.device(1);
    choose(guest, "PLAYFRIEND");
    ASSERT_TRUE(guest.untilNetwork("room.players == 1", 30));
    std::string wrong = code == "ABCDEF" ? "ABCDEG" : "ABCDEF";
    guest.ok("set room.codeTyped \"" + wrong + "\"");
    guest.ok("frames 2");
    guest.ok("press FRIEND_JOIN");
    ASSERT_TRUE(pair.stepUntil(
        [](const json&, const json& b) { return b["room"]["wrongCode"] == true && b["room"]["players"] == 1; }, 10))
        << pair.last(1)["room"].dump();
    pair.step(2);
    json g = guest.state();
    EXPECT_EQ(g["room"]["wrongCode"], true);
    EXPECT_NE(label(g, "FRIEND_WRONG"), nullptr) << g["labels"].dump();
    EXPECT_EQ(g["room"]["players"], 1) << "back in its own room";
    EXPECT_EQ(g["gameStatus"], 8);

    // ... then types the host's code into the field (a tap on it, 40 units
    // below the top of its 35-unit label), in lower case with a blank: both play.
    guest.ok("set room.codeTyped \"\"");
    guest.ok("frames 2");
    json before = guest.state();
    const json* enter = label(before, "FRIEND_ENTER");
    ASSERT_NE(enter, nullptr);
    const json& rect = (*enter)["rect"];
    float unit = rect[3].get<float>() / 35;
    int tapX = static_cast<int>(rect[0].get<float>() + rect[2].get<float>() / 2);
    int tapY = static_cast<int>(rect[1].get<float>() + 62 * unit);
    guest.ok("tap " + std::to_string(tapX) + " " + std::to_string(tapY));
    std::string typed = code.substr(0, 3) + " " + code.substr(3);
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    guest.ok("type " + typed);
    guest.ok("frames 2");
    ASSERT_EQ(guest.state()["room"]["codeTyped"], typed) << "typed into the field";
    guest.ok("press FRIEND_JOIN");
    ASSERT_TRUE(pair.stepUntil(
        [](const json& a, const json& b) { return a["gameStatus"] == 101 && b["gameStatus"] == 101; }, 20))
        << pair.last(1)["room"].dump();
    EXPECT_EQ(pair.last(0)["room"]["isMaster"], true) << "the host made the room";
    EXPECT_EQ(pair.last(1)["room"]["wrongCode"], false);
    ASSERT_TRUE(pair.settle());
    for (int turn = 0; turn < 4; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
}

// A server that refuses every new room: a few new codes are tried, then the
// waiting screen says that it could not connect.
TEST(OnlineScreens, AFriendsRoomTheServerRefusesSaysSo) {
    RelayProcess relay({"--max-rooms", "1"});
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 106);
    choose(pair.device(1), "PLAYONLINE");
    ASSERT_TRUE(pair.device(1).untilNetwork("room.players == 1", 30));
    choose(pair.device(0), "PLAYFRIEND");
    ASSERT_TRUE(pair.stepUntil([](const json& a, const json&) { return label(a, "ONLINE_FAILED") != nullptr; }, 10))
        << pair.last(0)["labels"].dump();
    EXPECT_EQ(pair.last(0)["room"]["players"], 0);
    EXPECT_EQ(pair.last(0)["gameStatus"], 8);
}

TEST(OnlineScreens, ARoomWithACodeIsNeverJoinedAtRandom) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 104);
    choose(pair.device(0), "PLAYFRIEND");
    ASSERT_TRUE(pair.device(0).untilNetwork("room.players == 1", 30));
    choose(pair.device(1), "PLAYONLINE");
    ASSERT_TRUE(pair.device(1).untilNetwork("room.players == 1", 30));
    ASSERT_FALSE(pair.stepUntil(
        [](const json& a, const json& b) { return a["room"]["players"] != 1 || b["room"]["players"] != 1; }, 5))
        << "a random player joined the friend's room";
    EXPECT_EQ(pair.last(0)["gameStatus"], 8);
    EXPECT_EQ(pair.last(1)["gameStatus"], 8) << "the random player waits in a room of its own";
}

// A relay that drops a client after 5 s of silence. Its connection layer
// alone notices a dead peer in 5 to 30 s, depending on the round trips it
// has measured (a sanitizer build sits at the slow end); the relay's own
// keep-alives are to make 5 s the default, and then the flag can go.
static std::vector<std::string> quickSilenceTimeOut() { return {"--timeout", "5"}; }

// The opponent's process is killed: the waiting player is told that it does
// not answer, then wins as when an opponent leaves. Here the remaining
// device goes on sending (it throws a six) to a device that is gone.
TEST(OnlineScreens, AnOpponentKilledMidMatchLosesWithinAboutTenSeconds) {
    RelayProcess relay(quickSilenceTimeOut());
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 110);
    ASSERT_TRUE(pair.startMatch(0));
    for (int turn = 0; turn < 6 || pair.deviceInTurn() != 0; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    json mine = pair.last(0);
    std::string myName = mine["GCPlayerAlias"][1];

    pair.kill(1);
    auto killed = std::chrono::steady_clock::now();
    // A six: the move goes out to a device that no longer answers.
    ASSERT_TRUE(pair.throwOnce(0, 6));
    DriverProcess& d = pair.device(0);
    bool told = false, won = false;
    json s;
    while (std::chrono::steady_clock::now() - killed < std::chrono::seconds(20) && !won) {
        d.ok("frames 6");
        s = d.state();
        told = told || label(s, "ONLINE_PEER_SILENT") != nullptr;
        won = s["popup"]["open"] == true && s["popup"]["text"] == "Player disconnected, CONGRAT" + myName + " WINS";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_TRUE(told) << "the waiting player is told that the opponent does not answer";
    ASSERT_TRUE(won) << s["popup"].dump();
    // About 10 s, with room for a slow sanitizer build; the relay's 30 s
    // silence time-out alone would fail this.
    EXPECT_LT(seconds, 15.0);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(s["brikkePos"][k], 45);
    ASSERT_TRUE(pair.backInMainMenu(0));
}

// Killed while it holds the turn: the remaining device has nothing to send,
// so only the relay can tell that the peer is gone.
TEST(OnlineScreens, AnOpponentKilledInItsOwnTurnLosesWithinAboutTenSeconds) {
    RelayProcess relay(quickSilenceTimeOut());
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 112);
    ASSERT_TRUE(pair.startMatch(0));
    for (int turn = 0; turn < 6 || pair.deviceInTurn() != 1; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    std::string myName = pair.last(0)["GCPlayerAlias"][1];
    pair.kill(1);
    auto killed = std::chrono::steady_clock::now();
    DriverProcess& d = pair.device(0);
    bool won = false;
    json s;
    while (std::chrono::steady_clock::now() - killed < std::chrono::seconds(40) && !won) {
        d.ok("frames 6");
        s = d.state();
        won = s["popup"]["open"] == true && s["popup"]["text"] == "Player disconnected, CONGRAT" + myName + " WINS";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    ASSERT_TRUE(won) << s["popup"].dump();
    EXPECT_LT(seconds, 15.0);
}
